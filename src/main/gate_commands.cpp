/*
 * Answers the panel's readiness calls, rejecting a caller that fails is_main_panel_webview before
 * its window is touched.
 */
#include "src/main/gate_commands.h"

#include "src/main/main_panel_webview.h"

namespace orvek {

void orvek_gate(webshell::Request& request) {
    if (!is_main_panel_webview(request.window()))
        return void(request.reply().reject("gate: not the application's own page"));
    // A failed show is reported to the page, so a resolved gate call means that show returned no
    // error.
    if (auto failed = request.window().show()) return void(request.reply().reject(failed->text()));
    request.reply().resolve(nullptr);
}

void orvek_app_ready(webshell::Request& request) {
    if (!is_main_panel_webview(request.window()))
        return void(request.reply().reject("ready: not the application's own page"));
    request.reply().resolve(nullptr);
}

}  // namespace orvek
