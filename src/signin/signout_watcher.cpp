/*
 * Runs one check from two places: a detached polling thread and the window's event listener, which
 * need not wait out the 1.5 s pause. Both share the last-seen stamp, so whichever raises it first
 * does the wipe. Only the polling loop uses the check's result, as its condition for going on.
 */
#include "src/signin/signout_watcher.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "shared-signin/src/folder/signin_dir.h"
#include "shared-signin/src/folder/signout_stamp.h"
#include "src/signin/last_seen_stamp.h"
#include "src/signin/signin_log.h"
#include "src/signin/web_data.h"
#include "weburl/url.h"

namespace orvek::signin {

bool check_signed_out_elsewhere(const webshell::Window& main_window, const std::string& start_address) {
    const std::int64_t stamp = shared_signin::read_signed_out_at(shared_signin::signin_dir());
    if (raise_last_seen(stamp)) {
        signin_log("signed out elsewhere: clearing this app's cookies and showing the sign-in wall");
        // Negated because wipe_and_load returns a value only on failure: a posted request keeps
        // the loop going.
        if (const auto start = weburl::parse(start_address)) return !wipe_and_load(main_window, *start);
        // Reached only when the start address does not parse; nothing is loaded then, and the
        // window's state below decides the result.
        main_window.clear_website_data();  // a failure is ignored
    }
    return main_window.url().ok();
}

void signout_watch_loop(webshell::Window main_window, std::string start_address) {
    using namespace std::chrono_literals;
    do {
        std::this_thread::sleep_for(1500ms);
    } while (check_signed_out_elsewhere(main_window, start_address));
}

void on_main_window_focus(const webshell::Window& main_window, const std::string& start_address,
                          webshell::WindowEvent event) {
    if (event == webshell::WindowEvent::focus_gained) check_signed_out_elsewhere(main_window, start_address);
}

void start_signout_watch(const webshell::Window& main_window, const std::string& start_address) {
    // Captured by value: the listener runs after this function has returned, when its reference
    // parameters may be gone.
    main_window.on_event([main_window, start_address](webshell::WindowEvent event) {
        on_main_window_focus(main_window, start_address, event);
    });
    try {
        std::thread(signout_watch_loop, main_window, start_address).detach();
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "the sign-out watcher could not be started: %s\n", error.what());
        std::abort();
    }
}

}  // namespace orvek::signin
