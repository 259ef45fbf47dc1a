/*
 * Turns a pattern string into a list of parts and turns such a list back into canonical pattern
 * text. Parsing tokenizes strictly, then walks the tokens once: plain characters gather in a
 * pending buffer, and the buffer is flushed as one encoded fixed-text part before a group is
 * added. Generation goes the other way and adds braces or backslashes where the bare text would
 * parse back into different parts. Both directions share the segment wildcard's regexp text and
 * the options' prefix, so a list has to be generated with the options it was parsed with.
 */
#include "weburl/pattern_parser.h"

#include <optional>
#include <unordered_set>

#include "weburl/pattern_error.h"
#include "weburl/pattern_tokenizer.h"
#include "weburl/percent_encode.h"
#include "weburl/utf8.h"

namespace weburl::detail {
namespace {

constexpr std::string_view kFullWildcardRegexp = ".*";

// Puts a backslash before regexp metacharacters so that the text matches literally. The slash is
// among them, so "/" becomes "\/".
std::string escape_regexp_string(std::string_view input) {
    std::string out;
    for (char c : input) {
        if (std::string_view(".+*?^${}()[]|/\\").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

// Builds the regexp for a group without its own regexp: a lazy run of characters other than the
// delimiter. "/" gives "[^\/]+?", and an empty delimiter gives "[^]+?". The parser compares regexp
// text with this string, so its exact spelling matters.
std::string segment_wildcard_regexp(const PatternOptions& options) {
    return "[^" + escape_regexp_string(options.delimiter) + "]+?";
}

// Single-use parser: run() moves the parts out at the end. It keeps references to the options and
// the callback, so both must outlive it. The token list does not change after construction, which
// keeps the Token pointers handed between the methods valid.
class PatternParser {
public:
    PatternParser(std::string_view input, const PatternOptions& options, const EncodingCallback& encode)
        : tokens_(tokenize(input, TokenizePolicy::kStrict)),
          options_(options),
          encode_(encode),
          segment_wildcard_(segment_wildcard_regexp(options)) {}

    std::vector<Part> run();

private:
    // Returns the current token and steps past it if the type fits, else returns null and stays
    // put. There is no bounds check: the closing kEnd token stops every lookahead, and it is
    // consumed only as run()'s last step.
    const Token* try_consume(TokenType type) {
        if (tokens_[index_].type != type) return nullptr;
        return &tokens_[index_++];
    }
    const Token* try_consume_modifier() {
        if (const Token* t = try_consume(TokenType::kOtherModifier)) return t;
        return try_consume(TokenType::kAsterisk);
    }
    // An asterisk counts as a wildcard only when no name came before it. In ":id*" it is left in
    // place, so that try_consume_modifier() reads it as "zero or more".
    const Token* try_consume_regexp_or_wildcard(const Token* name) {
        const Token* t = try_consume(TokenType::kRegexp);
        if (name == nullptr && t == nullptr) t = try_consume(TokenType::kAsterisk);
        return t;
    }
    void consume_required(TokenType type) {
        if (try_consume(type) == nullptr) throw PatternError("invalid pattern syntax");
    }
    std::string consume_text() {
        std::string result;
        for (;;) {
            const Token* t = try_consume(TokenType::kChar);
            if (t == nullptr) t = try_consume(TokenType::kEscapedChar);
            if (t == nullptr) return result;
            result += t->value;
        }
    }
    // Encodes the gathered text as one piece, so the callback sees "/foo" whole rather than
    // character by character. It has to run before a group's part is pushed, or the text would
    // land after the group.
    void maybe_add_pending_fixed_value() {
        if (pending_.empty()) return;
        Part part{PartType::kFixedText, encode_(pending_), Modifier::kNone, {}, {}, {}};
        pending_.clear();
        parts_.push_back(std::move(part));
    }
    void add_part(const std::string& prefix, const Token* name, const Token* regexp_or_wildcard,
                  const std::string& suffix, const Token* modifier_token);

    std::vector<Token> tokens_;
    const PatternOptions& options_;
    const EncodingCallback& encode_;
    std::string segment_wildcard_;
    std::vector<Part> parts_;
    std::string pending_;
    std::unordered_set<std::string> names_;
    std::size_t index_ = 0;
    int next_numeric_name_ = 0;
};

std::vector<Part> PatternParser::run() {
    while (index_ < tokens_.size()) {
        // A character is taken first because it may be the prefix of the group right behind it.
        // With pathname options, "/foo/:id?" gathers "/foo" as pending text, then reads "/"
        // together with the name: the result is fixed text "/foo" and an optional part "id" with
        // prefix "/".
        const Token* char_token = try_consume(TokenType::kChar);
        const Token* name = try_consume(TokenType::kName);
        const Token* regexp_or_wildcard = try_consume_regexp_or_wildcard(name);
        if (name != nullptr || regexp_or_wildcard != nullptr) {
            std::string prefix = char_token != nullptr ? char_token->value : std::string();
            // Only the options' own prefix character belongs to the group. In "a:id" the "a" goes
            // back to the pending text and the group gets an empty prefix.
            if (!prefix.empty() && prefix != options_.prefix) {
                pending_ += prefix;
                prefix.clear();
            }
            maybe_add_pending_fixed_value();
            const Token* modifier = try_consume_modifier();
            add_part(prefix, name, regexp_or_wildcard, "", modifier);
            continue;
        }
        const Token* fixed = char_token != nullptr ? char_token : try_consume(TokenType::kEscapedChar);
        if (fixed != nullptr) {
            pending_ += fixed->value;
            continue;
        }
        // Inside braces, the text before and after the group becomes its prefix and suffix
        // whatever the options say. Braces do not nest, since a second "{" fails the check for
        // kClose.
        if (try_consume(TokenType::kOpen) != nullptr) {
            const std::string prefix = consume_text();
            name = try_consume(TokenType::kName);
            regexp_or_wildcard = try_consume_regexp_or_wildcard(name);
            const std::string suffix = consume_text();
            consume_required(TokenType::kClose);
            const Token* modifier = try_consume_modifier();
            add_part(prefix, name, regexp_or_wildcard, suffix, modifier);
            continue;
        }
        // Nothing else can start here, so the token must be the end. A stray "}" or a "+" after
        // plain text, as in "a+", throws.
        maybe_add_pending_fixed_value();
        consume_required(TokenType::kEnd);
    }
    return std::move(parts_);
}

void PatternParser::add_part(const std::string& prefix, const Token* name, const Token* regexp_or_wildcard,
                             const std::string& suffix, const Token* modifier_token) {
    Modifier modifier = Modifier::kNone;
    if (modifier_token != nullptr) {
        if (modifier_token->value == "?") modifier = Modifier::kOptional;
        if (modifier_token->value == "*") modifier = Modifier::kZeroOrMore;
        if (modifier_token->value == "+") modifier = Modifier::kOneOrMore;
    }
    // Braces without a group or modifier mean nothing, so their text joins its surroundings:
    // "a{b}c" yields one fixed part "abc". The suffix can be ignored, because without a group the
    // prefix has already taken all the text.
    if (name == nullptr && regexp_or_wildcard == nullptr && modifier == Modifier::kNone) {
        pending_ += prefix;
        return;
    }
    maybe_add_pending_fixed_value();
    if (name == nullptr && regexp_or_wildcard == nullptr) {
        // An empty group such as "{}?" produces no part.
        if (prefix.empty()) return;
        Part part{PartType::kFixedText, encode_(prefix), modifier, {}, {}, {}};
        parts_.push_back(std::move(part));
        return;
    }
    std::string regexp_value;
    if (regexp_or_wildcard == nullptr) {
        regexp_value = segment_wildcard_;
    } else if (regexp_or_wildcard->type == TokenType::kAsterisk) {
        regexp_value = kFullWildcardRegexp;
    } else {
        regexp_value = regexp_or_wildcard->value;
    }
    PartType type = PartType::kRegexp;
    // Types are settled by regexp text, not by notation, so "(.*)" and "*" both become a full
    // wildcard, and a hand-written copy of the segment regexp becomes a segment wildcard. The
    // value is cleared because the type now implies it.
    if (regexp_value == segment_wildcard_) {
        type = PartType::kSegmentWildcard;
        regexp_value.clear();
    } else if (regexp_value == kFullWildcardRegexp) {
        type = PartType::kFullWildcard;
        regexp_value.clear();
    }
    std::string part_name;
    if (name != nullptr) {
        part_name = name->value;
    } else {
        // Unnamed groups are numbered "0", "1" and so on, and named ones do not use up a number. A
        // written name cannot start with a digit, so the two kinds never collide.
        part_name = std::to_string(next_numeric_name_++);
    }
    // A set keeps patterns with many groups linear.
    if (!names_.insert(part_name).second) throw PatternError("duplicate group name");
    Part part{type, std::move(regexp_value), modifier, std::move(part_name), encode_(prefix), encode_(suffix)};
    parts_.push_back(std::move(part));
}

std::string modifier_text(Modifier modifier) {
    switch (modifier) {
        case Modifier::kZeroOrMore:
            return "*";
        case Modifier::kOptional:
            return "?";
        case Modifier::kOneOrMore:
            return "+";
        case Modifier::kNone:
            break;
    }
    return "";
}

// The callers check that the text is not empty before asking for its first code point.
char32_t first_code_point(std::string_view s) {
    std::size_t pos = 0;
    return next_code_point(s, pos);
}

}  // namespace

// The delimiter decides where a plain ":name" stops; the prefix decides which preceding character
// is absorbed into a group. Hostnames have only the delimiter, so the dot in "a.:b" stays fixed
// text.
PatternOptions default_options() { return {"", ""}; }
PatternOptions hostname_options() { return {".", ""}; }
PatternOptions pathname_options() { return {"/", "/"}; }

std::vector<Part> parse_pattern_string(std::string_view input, const PatternOptions& options,
                                       const EncodingCallback& encode) {
    return PatternParser(input, options, encode).run();
}

// Working byte by byte is fine for UTF-8: the escaped characters are ASCII, and bytes of longer
// sequences are all 0x80 or above.
std::string escape_pattern_string(std::string_view input) {
    std::string out;
    for (char c : input) {
        if (std::string_view("+*?:{}()\\").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

std::string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options) {
    std::string result;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Part& part = parts[i];
        const Part* previous = i > 0 ? &parts[i - 1] : nullptr;
        const Part* next = i + 1 < parts.size() ? &parts[i + 1] : nullptr;
        if (part.type == PartType::kFixedText) {
            if (part.modifier == Modifier::kNone) {
                result += escape_pattern_string(part.value);
            } else {
                result += "{" + escape_pattern_string(part.value) + "}" + modifier_text(part.modifier);
            }
            continue;
        }
        // The first character of the name tells numbered groups from named ones, so a part that is
        // not fixed text must have a non-empty name.
        const bool custom_name = !is_ascii_digit(part.name[0]);
        bool needs_grouping = !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix);
        // A bare ":id" would swallow what follows it. Before fixed text "b" it would read back as
        // the name "idb", and before an unnamed group that group's regexp would become its own, so
        // "{:id}b" is written instead.
        if (!needs_grouping && custom_name && part.type == PartType::kSegmentWildcard &&
            part.modifier == Modifier::kNone && next != nullptr && next->prefix.empty() && next->suffix.empty()) {
            if (next->type == PartType::kFixedText) {
                needs_grouping = !next->value.empty() && is_valid_name_code_point(first_code_point(next->value), false);
            } else {
                needs_grouping = is_ascii_digit(next->name[0]);
            }
        }
        // Fixed text ending in the prefix character would lend that character to the group on
        // reparsing. A fixed "/" followed by "id" without a prefix is therefore written "/{:id}".
        if (!needs_grouping && part.prefix.empty() && previous != nullptr && previous->type == PartType::kFixedText &&
            !previous->value.empty() && !options.prefix.empty() && previous->value.back() == options.prefix[0]) {
            needs_grouping = true;
        }
        if (needs_grouping) result += '{';
        result += escape_pattern_string(part.prefix);
        if (custom_name) result += ":" + part.name;
        if (part.type == PartType::kRegexp) {
            result += "(" + part.value + ")";
        } else if (part.type == PartType::kSegmentWildcard && !custom_name) {
            // An unnamed segment wildcard has no shorthand, so its regexp is spelled out;
            // add_part() recognises the text and restores the type.
            result += "(" + segment_wildcard_regexp(options) + ")";
        } else if (part.type == PartType::kFullWildcard) {
            // Directly after a group without a modifier, "*" would be read as that group's
            // modifier, so "(.*)" is used there. A preceding modifier, brace or prefix removes the
            // ambiguity.
            if (!custom_name && (previous == nullptr || previous->type == PartType::kFixedText ||
                                 previous->modifier != Modifier::kNone || needs_grouping || !part.prefix.empty())) {
                result += '*';
            } else {
                result += "(.*)";
            }
        }
        // Braces do not end a name, so a suffix "b" after ":id" needs a backslash: "{:id\b}".
        if (part.type == PartType::kSegmentWildcard && custom_name && !part.suffix.empty() &&
            is_valid_name_code_point(first_code_point(part.suffix), false)) {
            result += '\\';
        }
        result += escape_pattern_string(part.suffix);
        if (needs_grouping) result += '}';
        result += modifier_text(part.modifier);
    }
    return result;
}

}  // namespace weburl::detail
