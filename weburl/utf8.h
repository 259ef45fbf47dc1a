// UTF-8 helpers: every text the parsers see is valid UTF-8, so the state machines can
// step over bytes and still treat each code point as a unit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace weburl::detail {

// True when `bytes` is well-formed UTF-8 (no surrogates, no overlongs).
bool is_valid_utf8(std::string_view bytes);

// Decodes as the Encoding Standard's UTF-8 decoder does: every maximal ill-formed
// subsequence becomes U+FFFD. Valid input comes back unchanged.
std::string to_valid_utf8(std::string_view bytes);

// Decodes the code point starting at `pos` of valid UTF-8 and advances `pos` past it.
char32_t next_code_point(std::string_view valid, std::size_t& pos);

// Appends the UTF-8 form of `cp`.
void append_utf8(std::string& out, char32_t cp);

}  // namespace weburl::detail
