// The built-in panel address and the start address chosen from the command line.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace orvek {

// The lumaset panel on the panel host, with its fixed query. The "sv" value is its own
// constant, not the application version.
const std::string& panel_start_address();

// The host of panel_start_address() as the URL parser serialises it.
const std::string& panel_host();

// The first argument exactly as typed when it is an absolute https URL on the panel
// host (port, path and query are not compared); else panel_start_address(). `args`
// holds the program name first.
std::string choose_start_address(std::span<const std::string> args);

}  // namespace orvek
