// The URL Pattern Standard's tokenizer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace weburl::detail {

enum class TokenType { kOpen, kClose, kRegexp, kName, kChar, kEscapedChar, kOtherModifier, kAsterisk, kEnd, kInvalidChar };

struct Token {
    TokenType type;
    std::size_t index;  // byte offset of the token's first code point in the input
    std::string value;
};

enum class TokenizePolicy { kStrict, kLenient };

// `input` must be valid UTF-8. Strict tokenizing throws PatternError on bad syntax;
// lenient tokenizing turns it into invalid-char tokens.
std::vector<Token> tokenize(std::string_view input, TokenizePolicy policy);

// IdentifierStart / IdentifierPart of ECMAScript, which names of groups use.
bool is_valid_name_code_point(char32_t cp, bool first);

}  // namespace weburl::detail
