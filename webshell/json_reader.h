// A JSON reader (RFC 8259) for page request bodies. It builds exactly the value that
// nlohmann::json::parse(text, nullptr, false) builds and refuses exactly what that refuses,
// but scans strings many bytes at a time and copies each string once: a large argument
// (a file handed over in pieces) costs little more than one copy.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace webshell {

// Nothing when `text` is not one JSON value. As with nlohmann: a leading UTF-8 byte order
// mark is skipped, a NUL byte where a token may start ends the text, a later duplicate key
// replaces the earlier one, and nesting depth is bounded only by memory.
std::optional<nlohmann::json> read_json(std::string_view text);

}  // namespace webshell
