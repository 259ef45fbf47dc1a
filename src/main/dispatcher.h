// The command dispatcher: a table from exact command name to body.
#pragma once

#include <string_view>

#include "src/main/command.h"

namespace orvek {

// The body registered under exactly `name` (bytes, case-sensitive), or nullptr.
CommandBody find_command(std::string_view name);

// The shell's command handler. False for an unknown name, which the shell answers
// with "Command {} not found".
bool invoke_handler(webshell::Request request);

}  // namespace orvek
