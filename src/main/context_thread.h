// Builds the application context on a thread of its own with a large stack.
#pragma once

#include "webshell/context.h"

namespace orvek {

inline constexpr std::size_t kContextThreadStack = 8u * 1024u * 1024u;

// Starts the context thread, waits for it and returns its context. A thread that
// cannot be started ends the process.
webshell::Context build_context_on_own_thread();

}  // namespace orvek
