// What every command body sees: the request, with its decoded arguments.
#pragma once

#include "src/main/command_args.h"
#include "webshell/request.h"

namespace orvek {

// The keyed-argument view of a request's body.
inline CommandArgs args_of(const webshell::Request& request) {
    if (request.body().is_bytes()) return CommandArgs::raw_bytes(request.command());
    return CommandArgs(request.command(), request.body().json());
}

// Synchronous bodies answer through the request's reply before they return.
using CommandBody = void (*)(webshell::Request& request);

}  // namespace orvek
