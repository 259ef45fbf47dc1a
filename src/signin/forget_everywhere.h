// The sign-out everywhere that the forget job and the sign-out utility share.
#pragma once

#include "src/signin/signin_context.h"
#include "src/signin/signin_error.h"

namespace orvek::signin {

// Under the device lock: ends the record's session at the service (outcome ignored),
// deletes the record and advances the sign-out stamp. Whether a record existed, or
// "busy" / "no-vault".
JobResult forget_everywhere(SigninContext& context);

}  // namespace orvek::signin
