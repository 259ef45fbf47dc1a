/*
 * Splits a pattern string into tokens for the pattern parser. The input is first decoded into code
 * points with a table of byte offsets; scanning then works on code point positions, and the
 * offsets are used to cut token values out of the original bytes. The main loop handles
 * one-character tokens and escapes itself and hands names and regexps to their own scanners.
 * Adding a token is what moves the start position on, so every branch must add one or throw.
 */
#include "weburl/pattern_tokenizer.h"

#include <unicode/uchar.h>

#include "weburl/pattern_error.h"
#include "weburl/utf8.h"

namespace weburl::detail {
namespace {

// Works on code point positions; `offsets_` maps each to its byte offset.
class Tokenizer {
public:
    Tokenizer(std::string_view input, TokenizePolicy policy) : input_(input), policy_(policy) {
        for (std::size_t pos = 0; pos < input.size();) {
            offsets_.push_back(pos);
            points_.push_back(next_code_point(input, pos));
        }
        // One extra offset, so that a token ending at the last code point, and the end token
        // itself, can look up their end.
        offsets_.push_back(input.size());
    }

    std::vector<Token> run();

private:
    std::size_t length() const { return points_.size(); }
    // Has no bounds check; callers make sure that a code point is left.
    void get_next() { code_point_ = points_[next_index_++]; }
    void seek_and_get_next(std::size_t index) {
        next_index_ = index;
        get_next();
    }
    // The token's index marks where its syntax starts, while the value may begin later. For ":id"
    // at position 4 the index refers to the colon, the value starts at 5, and scanning resumes at
    // 7.
    void add_token(TokenType type, std::size_t next_position, std::size_t value_position, std::size_t value_length) {
        const std::size_t begin = offsets_[value_position];
        const std::size_t end = offsets_[value_position + value_length];
        tokens_.push_back(Token{type, offsets_[index_], std::string(input_.substr(begin, end - begin))});
        index_ = next_position;
    }
    void add_token_default_length(TokenType type, std::size_t next_position, std::size_t value_position) {
        add_token(type, next_position, value_position, next_position - value_position);
    }
    void add_token_default(TokenType type) { add_token_default_length(type, next_index_, index_); }
    // In lenient mode the bad piece becomes a token of its own and scanning resumes right behind
    // it.
    void tokenizing_error(std::size_t next_position, std::size_t value_position) {
        if (policy_ == TokenizePolicy::kStrict) throw PatternError("invalid pattern syntax");
        add_token_default_length(TokenType::kInvalidChar, next_position, value_position);
    }
    void name();
    void regexp();

    std::string_view input_;
    TokenizePolicy policy_;
    std::vector<char32_t> points_;
    std::vector<std::size_t> offsets_;
    std::vector<Token> tokens_;
    std::size_t index_ = 0;
    std::size_t next_index_ = 0;
    char32_t code_point_ = 0;
};

std::vector<Token> Tokenizer::run() {
    while (index_ < length()) {
        // Seeking again is needed because the name scanner reads one code point past the end of
        // the name.
        seek_and_get_next(index_);
        switch (code_point_) {
            case '*':
                add_token_default(TokenType::kAsterisk);
                break;
            case '+':
            case '?':
                add_token_default(TokenType::kOtherModifier);
                break;
            case '\\': {
                if (index_ == length() - 1) {
                    tokenizing_error(next_index_, index_);
                    break;
                }
                // The value leaves out the backslash, so "\:" yields an escaped character with the
                // value ":".
                const std::size_t escaped_index = next_index_;
                get_next();
                add_token_default_length(TokenType::kEscapedChar, next_index_, escaped_index);
                break;
            }
            case '{':
                add_token_default(TokenType::kOpen);
                break;
            case '}':
                add_token_default(TokenType::kClose);
                break;
            case ':':
                name();
                break;
            case '(':
                regexp();
                break;
            default:
                add_token_default(TokenType::kChar);
        }
    }
    // An empty token that closes the list; the parser relies on it to stop its lookahead.
    add_token_default_length(TokenType::kEnd, index_, index_);
    return std::move(tokens_);
}

void Tokenizer::name() {
    std::size_t position = next_index_;
    const std::size_t start = position;
    while (position < length()) {
        seek_and_get_next(position);
        // The position moves on only after a valid code point, so the one that ends the name is
        // left for the main loop: ":id-x" gives "id" and then "-".
        if (!is_valid_name_code_point(code_point_, position == start)) break;
        position = next_index_;
    }
    // A colon without a name, as in ":80", is an error. Lenient mode emits just ":" and goes on at
    // the "8".
    if (position <= start) {
        tokenizing_error(start, index_);
        return;
    }
    add_token_default_length(TokenType::kName, position, start);
}

// Scans to the parenthesis that balances the opening one. For "(ab)" at position 0, start is 1 and
// position ends at 4, so the value is the 4 - 1 - 1 = 2 code points "ab".
void Tokenizer::regexp() {
    int depth = 1;
    std::size_t position = next_index_;
    const std::size_t start = position;
    bool error = false;
    while (position < length()) {
        seek_and_get_next(position);
        // Regexps are limited to ASCII and may not begin with "?", which would change the meaning
        // of the enclosing parenthesis.
        if (code_point_ > 0x7F || (position == start && code_point_ == '?')) {
            error = true;
            break;
        }
        // The backslash and its character are skipped as a pair, so "\)" does not close the group.
        if (code_point_ == '\\') {
            if (position == length() - 1) {
                error = true;
                break;
            }
            get_next();
            if (code_point_ > 0x7F) {
                error = true;
                break;
            }
            position = next_index_;
            continue;
        }
        if (code_point_ == ')') {
            if (--depth == 0) {
                position = next_index_;
                break;
            }
        } else if (code_point_ == '(') {
            // A nested parenthesis must continue with "?": "((?:a))" passes, but "((a))" is
            // refused because it would add a capture group.
            ++depth;
            if (position == length() - 1) {
                error = true;
                break;
            }
            const std::size_t temporary = next_index_;
            get_next();
            if (code_point_ != '?') {
                error = true;
                break;
            }
            // The "?" was only peeked at; stepping back lets the loop read it as an ordinary
            // character.
            next_index_ = temporary;
        }
        position = next_index_;
    }
    // Also refuses an unclosed group and the empty "()".
    if (error || depth != 0 || position - start - 1 == 0) {
        tokenizing_error(start, index_);
        return;
    }
    add_token(TokenType::kRegexp, position, start, position - start - 1);
}

}  // namespace

bool is_valid_name_code_point(char32_t cp, bool first) {
    if (cp == '$' || cp == '_') return true;
    // ASCII needs none of ICU's tables: ID_Start is the letters, ID_Continue adds digits.
    if (cp < 0x80) {
        const bool letter = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
        return letter || (!first && cp >= '0' && cp <= '9');
    }
    if (first) return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ID_START);
    // Besides ID_Continue, ECMAScript allows the zero-width non-joiner and joiner inside
    // identifiers.
    return cp == 0x200C || cp == 0x200D || u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ID_CONTINUE);
}

std::vector<Token> tokenize(std::string_view input, TokenizePolicy policy) {
    return Tokenizer(input, policy).run();
}

}  // namespace weburl::detail
