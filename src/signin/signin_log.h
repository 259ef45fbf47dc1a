// The sign-in log: plain lines on standard error behind one prefix.
#pragma once

#include <string_view>

namespace orvek::signin {

// Writes "[orvek-signin] " + `message` + a line feed as one line. Never pass a token,
// ticket, user id or address.
void signin_log(std::string_view message);

}  // namespace orvek::signin
