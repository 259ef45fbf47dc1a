// Reading a text that must be one JSON value with only white space (space, tab, line feed,
// carriage return) around it: the stored record and the sign-in service's answers.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace shared_signin {

// The value, or a discarded one when the text is anything else. nlohmann's reader skips
// a leading byte order mark and may end its input at a NUL byte; neither belongs to such
// a text (a NUL is never valid JSON), so both are refused before the reader runs.
nlohmann::json parse_json_text(std::string_view text, const nlohmann::json::parser_callback_t& callback = nullptr);

}  // namespace shared_signin
