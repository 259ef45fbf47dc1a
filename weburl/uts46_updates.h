// UTS 46 mapping changes made after Unicode 15.0, the IDNA data of the system ICU (72).
// Applied to a domain before ICU maps it, so that ICU sees what the newer mapping
// table would have produced. Each mapped target is valid in the older table too.
#pragma once

#include <string>
#include <string_view>

namespace weburl::detail {

// Returns `domain` (valid UTF-8) with the newer mappings applied.
std::string apply_uts46_updates(std::string_view domain);

}  // namespace weburl::detail
