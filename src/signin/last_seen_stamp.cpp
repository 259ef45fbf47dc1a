#include "src/signin/last_seen_stamp.h"

namespace orvek::signin {

std::atomic<std::int64_t> last_seen_signout_stamp{0};

}  // namespace orvek::signin
