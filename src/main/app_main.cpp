#include "src/main/app_main.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "src/main/app_title.h"
#include "src/main/context_thread.h"
#include "src/main/dispatcher.h"
#include "src/main/environment.h"
#include "src/main/panel_address.h"
#include "src/main/setup.h"
#include "src/signin/signin_utilities.h"
#include "webshell/app.h"

namespace orvek {

void app_main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    // The sign-in utilities run before anything touches the environment or the display.
    if (const auto utility = signin::select_signin_utility(args); utility != signin::SigninUtility::none)
        std::exit(signin::run_signin_utility(utility));

    // Before any other thread exists: the web process inherits these.
    set_env_default_one("WEBKIT_DISABLE_DMABUF_RENDERER");
    set_env_default_one("WEBKIT_DISABLE_COMPOSITING_MODE");

    auto start_address = std::make_shared<const std::string>(choose_start_address(args));
    std::string title = localized_app_title(process_env_text);

    auto handoff = std::make_shared<signin::PendingHandoff>(*start_address);
    webshell::Builder builder;
    // The hand-off waits on the Secret Service and the network: it starts as soon as other
    // threads may run, once GTK's start-up has written the environment, beside WebKit's.
    builder.toolkit_ready([handoff] { handoff->start(); });
    builder.warm_up(panel_host());
    builder.setup([capture = SetupCapture{std::move(title), start_address, std::move(handoff)}](
                      webshell::App& app) mutable {
        return setup_app(app, std::move(capture));
    });
    builder.invoke_handler(invoke_handler);

    auto exit_code = builder.run(build_context_on_own_thread());
    if (!exit_code) {
        std::fprintf(stderr, "error while running orvek desktop shell: %s\n", exit_code.error().text().c_str());
        std::abort();
    }
    std::exit(*exit_code);
}

}  // namespace orvek
