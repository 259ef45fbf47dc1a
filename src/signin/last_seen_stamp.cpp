#include "src/signin/last_seen_stamp.h"

namespace orvek::signin {

std::atomic<std::int64_t> last_seen_signout_stamp{0};

bool raise_stamp(std::atomic<std::int64_t>& seen, std::int64_t stamp) {
    std::int64_t current = seen.load(std::memory_order_relaxed);
    // A failed exchange reloads `current`: another caller got there first, with this
    // stamp or a newer one (then this caller has lost), or with an older one (try again).
    while (current < stamp)
        if (seen.compare_exchange_weak(current, stamp, std::memory_order_relaxed)) return true;
    return false;
}

}  // namespace orvek::signin
