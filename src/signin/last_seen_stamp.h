// The newest sign-out stamp this process has acted on or taken over.
#pragma once

#include <atomic>
#include <cstdint>

namespace orvek::signin {

// Milliseconds since 1970; 0 at start. It guards no other data: relaxed order serves.
extern std::atomic<std::int64_t> last_seen_signout_stamp;

}  // namespace orvek::signin
