// The initialization scripts of the panel windows: a short prefix that hands the page
// its start address (and, in the main window, its boot language), then the desktop
// init script.
#pragma once

#include <string>
#include <string_view>

namespace orvek {

std::string main_window_script(std::string_view start_address, std::string_view boot_language,
                               std::string_view desktop_init_script);

std::string further_window_script(std::string_view panel_start_address, std::string_view desktop_init_script);

}  // namespace orvek
