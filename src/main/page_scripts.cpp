/*
 * Builds each window's script as a prefix of global assignments followed by the desktop init
 * script. The prefix comes first so that the globals are set when that script runs.
 */
#include "src/main/page_scripts.h"

#include "src/main/js_string_literal.h"

namespace orvek {

std::string main_window_script(std::string_view start_address, std::string_view boot_language,
                               std::string_view desktop_init_script) {
    // Quoting keeps a quote or line break in the address inside the literal; the closing semicolon
    // separates the statements.
    std::string script = "window.__OV_PANEL_URL=" + quote_js_string(start_address) + ";\n";
    script += "window.__OV_BOOT_LANG=" + quote_js_string(boot_language) + ";\n";
    script += desktop_init_script;
    return script;
}

std::string further_window_script(std::string_view panel_start_address, std::string_view desktop_init_script) {
    std::string script = "window.__OV_PANEL_URL=" + quote_js_string(panel_start_address) + ";\n";
    script += desktop_init_script;
    return script;
}

}  // namespace orvek
