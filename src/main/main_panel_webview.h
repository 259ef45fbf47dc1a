// The caller check of the commands that serve only the main panel page.
#pragma once

#include "webshell/window.h"

namespace orvek {

// True when the calling window is "main" and its page is https on the panel host,
// read at the moment of the call.
bool is_main_panel_webview(const webshell::Window& caller);

}  // namespace orvek
