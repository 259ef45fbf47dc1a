/*
 * Adapts a live window to is_main_panel_page.
 */
#include "src/main/main_panel_webview.h"

#include "src/main/main_panel_check.h"

namespace orvek {

bool is_main_panel_webview(const webshell::Window& caller) {
    const auto address = caller.url();
    std::optional<std::string_view> current;
    // The view points into address, which therefore has to outlive the check below.
    if (address) current = *address;
    return is_main_panel_page(current, caller.label());
}

}  // namespace orvek
