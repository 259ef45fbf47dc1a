// The failure codes of the sign-in jobs, as the page and the log see them.
#pragma once

#include <string_view>

#include "shared-signin/src/base/expected.h"
#include "shared-signin/src/net/signin_calls.h"

namespace orvek::signin {

enum class SigninErrorCode { busy, refused, no_vault, unavailable, bad_reply, bad_token, bad_ticket };

// "busy", "refused", "no-vault", "unavailable", "bad-reply", "bad-token", "bad-ticket".
std::string_view error_text(SigninErrorCode code);

// rejected: "refused"; network: "unavailable"; bad response: "bad-reply".
SigninErrorCode error_code_for(shared_signin::NetError error);

// A job's result: a flag, or why it failed.
using JobResult = shared_signin::Expected<bool, SigninErrorCode>;

}  // namespace orvek::signin
