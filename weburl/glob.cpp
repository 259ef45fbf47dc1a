/*
 * Splits the pattern at each '*' into literal pieces, "a*b" giving "a" and "b", and passes them to
 * detail::match_pieces.
 */
#include "weburl/pattern.h"
#include "weburl/pattern_compile.h"

namespace weburl {

bool glob_match(std::string_view pattern, std::string_view text) {
    std::vector<std::string> pieces(1);
    for (char c : pattern) {
        if (c == '*') {
            pieces.emplace_back();
        } else {
            pieces.back() += c;
        }
    }
    return detail::match_pieces(pieces, text);
}

}  // namespace weburl
