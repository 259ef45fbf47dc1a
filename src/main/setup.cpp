/*
 * Creates the main window in a fixed order: shared state is registered, the sign-in hand-off is
 * awaited, the window is built with its script, and the web view's settings and handlers are
 * attached. Two addresses run through it. The one taken from the hand-off decides only what the
 * window loads, while the start address feeds the page script, the permission host and the
 * sign-out watch.
 */
#include "src/main/setup.h"

#include <cstdio>
#include <cstdlib>

#include "src/main/boot_language.h"
#include "src/main/embedded_assets.h"
#include "src/main/environment.h"
#include "src/main/main_panel_check.h"
#include "src/main/media_permissions.h"
#include "src/main/page_scripts.h"
#include "src/signin/signin_switch.h"
#include "src/signin/signout_watcher.h"
#include "src/signin/startup_handoff.h"
#include "src/update/update_slot.h"
#include "weburl/url.h"

namespace orvek {
namespace {

bool begins_with_http(std::string_view address) { return address.starts_with("http"); }

// An address that does not begin with "http" selects the bundled index.html. One that does must
// also parse, or the process ends with the parser's message.
webshell::WindowPage main_window_page(const std::string& address) {
    if (!begins_with_http(address)) return webshell::AssetPath{"index.html"};
    std::string error;
    auto parsed = weburl::parse(address, nullptr, &error);
    if (!parsed) {
        std::fprintf(stderr, "invalid start address: %s\n", error.c_str());
        std::abort();
    }
    return *std::move(parsed);
}

std::optional<std::string> host_of(const std::string& address) {
    const auto parsed = weburl::parse(address);
    if (!parsed || !parsed->has_host()) return std::nullopt;
    return std::string(parsed->hostname());
}

}  // namespace

webshell::Failure setup_app(webshell::App& app, SetupCapture capture) {
    // Registered before the window exists, so the slot is in place when the page sends its first
    // command.
    app.manage(std::make_shared<UpdateSlot>());
    const std::string& start_address = *capture.start_address;
    // Only the load waits for the hand-off; WebKit's processes start up meanwhile. The
    // page scripts keep the start address, whatever the hand-off chooses to load.
    signin::PendingHandoff& handoff = *capture.handoff;
    // Serves the event loop until the hand-off is ready, and only then is its address taken. The
    // reference in the lambda stays valid because capture holds the shared pointer throughout.
    app.serve_until([&handoff] { return handoff.ready(); });
    const std::string address_to_load = handoff.take();

    webshell::WindowBuilder builder(std::string(kMainWindowLabel), main_window_page(address_to_load));
    builder.title(std::move(capture.title))
        .inner_size(1280, 800)
        .min_inner_size(480, 360)
        .maximized(true)
        .visible(true)
        .initialization_script(
            main_window_script(start_address, boot_language(process_env_text), desktop_init_script()));
    auto window = app.create_window(builder);
    if (!window) return window.error();

    window->with_webview(enable_media_settings);
    if (begins_with_http(start_address)) {
        // A start address without a readable host passes nullopt, and the handler then denies each
        // permission request.
        window->with_webview([host = host_of(start_address)](WebKitWebView* webview) {
            connect_permission_handler(webview, host);
        });
    }
    if (signin::shared_signin_enabled()) signin::start_signout_watch(*window, start_address);
    return std::nullopt;
}

}  // namespace orvek
