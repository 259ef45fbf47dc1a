// Quoting text as a JavaScript string literal for the page-script prefix.
#pragma once

#include <string>
#include <string_view>

namespace orvek {

// A double-quoted literal that a JavaScript engine reads back as `text`. Quotes,
// backslashes, tab, CR, LF and NUL get short escapes; characters that are not
// printable or that extend a grapheme become \u{hex}; the rest is copied as is.
// Malformed UTF-8 is read as U+FFFD.
std::string quote_js_string(std::string_view text);

}  // namespace orvek
