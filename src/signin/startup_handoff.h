// The start-up hand-off: a stored shared record becomes a signed-in first page.
#pragma once

#include <string>
#include <string_view>

#include "shared-signin/src/net/signin_calls.h"

namespace orvek::signin {

// Why the hand-off did not happen.
enum class SigninOutcome { no_record, refused, offline, busy, no_vault };

// "no-record", "refused", "offline", "busy", "no-vault".
std::string_view outcome_word(SigninOutcome outcome);

// rejected: "refused"; every other service failure: "offline".
SigninOutcome outcome_for(shared_signin::NetError error);

// On the main thread, before the main window exists: takes over the sign-out stamp,
// then refreshes the shared session and returns the hand-off address; on any failure
// (and when shared sign-in is off) a copy of `start_address`. Writes one log line.
std::string signin_startup_handoff(const std::string& start_address);

}  // namespace orvek::signin
