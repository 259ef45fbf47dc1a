// The application's command permissions: an allow and a deny permission per command.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace manifest {


// All 20 commands that carry permissions, in byte order of their names. The three
// mivo_ commands are served by no dispatcher branch.
inline constexpr std::array<std::string_view, 20> kAppCommands = {
    "mivo_devtools",         "mivo_private_window",      "mivo_set_options",   "orvek_app_ready",
    "orvek_gate_open",       "orvek_gate_show",          "orvek_open_app_window", "orvek_open_window",
    "orvek_signin_forget",   "orvek_signin_forget_here", "orvek_signin_mint",  "orvek_signin_share",
    "orvek_signin_state",    "orvek_update_begin",       "orvek_update_chunk", "orvek_update_install",
    "orvek_window_ctl",      "tts_available",            "tts_speak",          "tts_stop"};

struct PermissionEntry {
    std::string identifier;
    std::vector<std::string> allow;
    std::vector<std::string> deny;
};

// "allow-" or "deny-" and the command name with "_" turned into "-".
std::string permission_identifier(std::string_view prefix, std::string_view command);

// The 40 permissions, allow before deny for each command, in command order.
std::vector<PermissionEntry> app_permissions();

}  // namespace manifest
