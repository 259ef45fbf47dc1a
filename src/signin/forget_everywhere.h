// The sign-out everywhere that the forget job and the sign-out utility share.
#pragma once

#include "src/signin/last_seen_stamp.h"
#include "src/signin/signin_context.h"
#include "src/signin/signin_error.h"

namespace orvek::signin {

// Under the device lock: ends the record's session at the service (outcome ignored),
// deletes the record and advances the sign-out stamp, which `own` says whether this
// process's watcher is to act on. Whether a record existed, or "busy" / "no-vault".
JobResult forget_everywhere(SigninContext& context, OwnStamp own);

}  // namespace orvek::signin
