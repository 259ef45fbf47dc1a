// The URL Pattern Standard's pattern-string parser (pattern string -> part list) and
// its inverse, the canonical pattern string.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace weburl::detail {

enum class PartType { kFixedText, kRegexp, kSegmentWildcard, kFullWildcard };
enum class Modifier { kNone, kOptional, kZeroOrMore, kOneOrMore };

struct Part {
    PartType type;
    std::string value;
    Modifier modifier = Modifier::kNone;
    std::string name;
    std::string prefix;
    std::string suffix;
};

struct PatternOptions {
    std::string delimiter;  // "" or one ASCII code point
    std::string prefix;     // "" or one ASCII code point
};

PatternOptions default_options();
PatternOptions hostname_options();
PatternOptions pathname_options();

// Validates and encodes one piece of fixed text; throws PatternError.
using EncodingCallback = std::function<std::string(std::string_view)>;

// Throws PatternError on a malformed pattern or a piece the callback refuses.
std::vector<Part> parse_pattern_string(std::string_view input, const PatternOptions& options,
                                       const EncodingCallback& encode);

std::string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options);

// Backslash before every code point with a meaning in pattern syntax.
std::string escape_pattern_string(std::string_view input);

}  // namespace weburl::detail
