// Small Unicode helpers over UTF-8 text (ICU underneath).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvek {

bool is_valid_utf8(std::string_view text);

// Removes leading and trailing characters with the Unicode White_Space property.
std::string_view trim_unicode_whitespace(std::string_view text);

// Full Unicode lower-casing (locale-independent root rules).
std::string to_lower_unicode(std::string_view text);

// The first `count` Unicode scalar values of `text` (the whole text when shorter).
std::string_view first_code_points(std::string_view text, std::size_t count);

}  // namespace orvek
