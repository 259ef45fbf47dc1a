// The token readers behind read_json. Each starts at `cursor` and, on success, leaves it
// just past the token; on failure the whole text is refused, so `cursor` is then of no use.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace webshell::json_tokens {

// A string's content; `cursor` is just past its opening quote. Escapes are resolved and
// the UTF-8 is checked byte by byte against the RFC 3629 ranges.
std::optional<std::string> read_string(const char*& cursor, const char* end);

// A number; `cursor` is at its first character ('-' or a digit). Whole numbers become
// unsigned (no sign) or signed (with '-') 64-bit integers when they fit, otherwise doubles;
// a double that would be infinite is refused.
std::optional<nlohmann::json> read_number(const char*& cursor, const char* end);

}  // namespace webshell::json_tokens
