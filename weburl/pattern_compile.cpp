/*
 * Reduces parsed pattern parts to literal pieces and matches text against them without a regular
 * expression engine. Both functions share one convention: the list is never empty, and each
 * boundary between two pieces stands for a wildcard.
 */
#include "weburl/pattern_compile.h"

#include "weburl/pattern_error.h"
#include "weburl/percent_encode.h"

namespace weburl::detail {

std::vector<std::string> literal_pieces(const std::vector<Part>& parts) {
    // Starts with one empty piece, so an empty pattern matches only empty text and "*" yields two
    // empty pieces.
    std::vector<std::string> pieces(1);
    for (const Part& part : parts) {
        if (part.modifier != Modifier::kNone) throw PatternError("pattern modifiers (?, *, +) are not supported");
        switch (part.type) {
            case PartType::kFixedText:
                pieces.back() += part.value;
                break;
            case PartType::kFullWildcard:
                // The prefix belongs before the gap and the suffix after it: piece "/a" with
                // prefix "/" becomes "/a/", followed by a new piece.
                pieces.back() += part.prefix;
                pieces.push_back(part.suffix);
                break;
            case PartType::kSegmentWildcard:
            case PartType::kRegexp:
                // Both branches throw; the name only selects the message.
                if (!part.name.empty() && !is_ascii_digit(part.name[0])) {
                    throw PatternError("named groups are not supported in patterns");
                }
                throw PatternError("regular expression groups are not supported in patterns");
        }
    }
    return pieces;
}

bool match_pieces(const std::vector<std::string>& pieces, std::string_view text) {
    if (pieces.size() == 1) return text == pieces[0];
    const std::string& first = pieces.front();
    const std::string& last = pieces.back();
    // The length test stops the ends from sharing bytes: "ab*ba" must not match "aba".
    if (text.size() < first.size() + last.size() || !text.starts_with(first) || !text.ends_with(last)) return false;
    std::size_t pos = first.size();
    const std::size_t end = text.size() - last.size();
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
        // The search stops at `end`, so an inner piece cannot use bytes of the last one. An empty
        // piece, as from "**", is found at `pos` at once.
        const std::size_t found = text.substr(0, end).find(pieces[i], pos);
        if (found == std::string_view::npos) return false;
        pos = found + pieces[i].size();
    }
    return true;
}

}  // namespace weburl::detail
