// The newest sign-out stamp this process has acted on or taken over.
#pragma once

#include <atomic>
#include <cstdint>

namespace orvek::signin {

// Milliseconds since 1970; 0 at start. It guards no other data: relaxed order serves.
// Taken over from the file at start, before any check runs; from then on only raised.
extern std::atomic<std::int64_t> last_seen_signout_stamp;

// Raises `seen` to `stamp` by compare-and-swap; true only for the one caller that moved
// it up to `stamp`, false when it already held `stamp` or more. It never moves back.
bool raise_stamp(std::atomic<std::int64_t>& seen, std::int64_t stamp);

// raise_stamp on last_seen_signout_stamp: only the caller that gets true acts on the
// sign-out, so checks racing on one stamp wipe the window once.
inline bool raise_last_seen(std::int64_t stamp) { return raise_stamp(last_seen_signout_stamp, stamp); }

// Whether a sign-out that this process stamps is news to its own watcher: it is after
// forget and the command-line sign-out; forget-here wipes its own window, so its stamp
// is seen before it is written.
enum class OwnStamp { news, seen };

}  // namespace orvek::signin
