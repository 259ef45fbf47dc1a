// The sign-in commands of the panel page.
#pragma once

#include "webshell/request.h"

namespace orvek::signin {

// Synchronous, on the main thread: {"signed_in": bool}.
void orvek_signin_state(webshell::Request& request);

// Each starts a task that answers later.
void orvek_signin_mint(webshell::Request& request);
void orvek_signin_share(webshell::Request& request);
void orvek_signin_forget(webshell::Request& request);
void orvek_signin_forget_here(webshell::Request& request);

}  // namespace orvek::signin
