// A compiled pattern component: the literal pieces between full wildcards. Only fixed
// text and "*" compile; named groups, regular expressions and modifiers are refused.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "weburl/pattern_parser.h"

namespace weburl::detail {

// One piece means no wildcard; n pieces mean n-1 wildcards between them.
// Throws PatternError for the parts that do not compile.
std::vector<std::string> literal_pieces(const std::vector<Part>& parts);

// Whole-text match: each wildcard between two pieces matches any run, the empty run
// included. The leftmost match of each inner piece is always a valid choice, so one
// left-to-right pass decides.
bool match_pieces(const std::vector<std::string>& pieces, std::string_view text);

}  // namespace weburl::detail
