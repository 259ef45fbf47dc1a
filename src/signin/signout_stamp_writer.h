// Writing a new sign-out stamp, which every program's watcher reacts to.
#pragma once

#include <cstdint>
#include <string>

#include "src/signin/last_seen_stamp.h"

namespace orvek::signin {

// The larger of `now` and `previous` + 1; saturates at the largest value rather than
// overflowing.
std::int64_t next_signout_stamp(std::int64_t now, std::int64_t previous);

// Creates the folder when missing and writes "signed-out-at" there with the next stamp
// and a line feed, only into a regular file of a folder that is this user's directory.
// A stamp that is `OwnStamp::seen` raises the last-seen stamp before the file holds it.
// Failures are ignored: the caller goes on either way.
void write_signout_stamp(const std::string& folder, OwnStamp own);

}  // namespace orvek::signin
