#pragma once

#include <string_view>

namespace shared_signin {

// Whether the bytes are well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The text without leading and trailing characters of Unicode's White_Space property.
// A malformed sequence at either end stops the trimming there.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace shared_signin
