/*
 * Maps a command name to a function and runs it on the shell's request. invoke_handler looks the
 * name up through find_command, which scans a constant table, and passes the body a reference to
 * its own copy of the request. Bodies report success or failure through the request's reply, not
 * through a return value.
 */
#include "src/main/dispatcher.h"

#include <array>

#include "src/main/app_copy_command.h"
#include "src/main/gate_commands.h"
#include "src/main/speech_commands.h"
#include "src/main/window_commands.h"
#include "src/signin/signin_commands.h"
#include "src/update/update_commands.h"

namespace orvek {
namespace {

struct Entry {
    std::string_view name;
    CommandBody body;
};

// Names are distinct, so the order of entries does not affect a lookup. Two names may share a
// body, as the two gate names do.
constexpr std::array kCommands = {
    Entry{"tts_stop", tts_stop},
    Entry{"tts_speak", tts_speak},
    Entry{"tts_available", tts_available},
    Entry{"orvek_gate_open", orvek_gate},
    Entry{"orvek_gate_show", orvek_gate},
    Entry{"orvek_app_ready", orvek_app_ready},
    Entry{"orvek_open_app_window", orvek_open_app_window},
    Entry{"orvek_update_begin", orvek_update_begin},
    Entry{"orvek_update_chunk", orvek_update_chunk},
    Entry{"orvek_update_install", orvek_update_install},
    Entry{"orvek_signin_state", signin::orvek_signin_state},
    Entry{"orvek_signin_mint", signin::orvek_signin_mint},
    Entry{"orvek_signin_share", signin::orvek_signin_share},
    Entry{"orvek_signin_forget", signin::orvek_signin_forget},
    Entry{"orvek_signin_forget_here", signin::orvek_signin_forget_here},
    Entry{"orvek_window_ctl", orvek_window_ctl},
    Entry{"orvek_open_window", orvek_open_window},
};

}  // namespace

CommandBody find_command(std::string_view name) {
    for (const auto& entry : kCommands)
        if (entry.name == name) return entry.body;
    return nullptr;
}

// True means that a body ran, not that the command succeeded. The request lives here only until
// the body returns, so a body that finishes later has to move it out, as the window commands do.
bool invoke_handler(webshell::Request request) {
    const CommandBody body = find_command(request.command());
    if (body == nullptr) return false;
    body(request);
    return true;
}

}  // namespace orvek
