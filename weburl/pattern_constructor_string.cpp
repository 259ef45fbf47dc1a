#include "weburl/pattern_constructor_string.h"

#include <vector>

#include "weburl/pattern_canonicalize.h"
#include "weburl/pattern_compile.h"
#include "weburl/pattern_parser.h"
#include "weburl/pattern_tokenizer.h"

namespace weburl::detail {
namespace {

// kInit and kAuthority scan ahead without storing anything. Once a delimiter shows what the text
// is, the parser goes back and reads the same tokens again in a more specific state.
enum class State { kInit, kProtocol, kAuthority, kUsername, kPassword, kHostname, kPort, kPathname, kSearch, kHash, kDone };

// The result slot of the states that name a component.
std::optional<UrlPattern::Component> component_of(State state) {
    switch (state) {
        case State::kProtocol: return UrlPattern::kProtocol;
        case State::kUsername: return UrlPattern::kUsername;
        case State::kPassword: return UrlPattern::kPassword;
        case State::kHostname: return UrlPattern::kHostname;
        case State::kPort: return UrlPattern::kPort;
        case State::kPathname: return UrlPattern::kPathname;
        case State::kSearch: return UrlPattern::kSearch;
        case State::kHash: return UrlPattern::kHash;
        default: return std::nullopt;
    }
}

bool one_of(State s, std::initializer_list<State> states) {
    for (State x : states) {
        if (s == x) return true;
    }
    return false;
}

// Good for one run, as the position and state are not reset. It keeps a view of the input, which
// must outlive the parser. Tokenising is lenient, so odd characters become tokens instead of
// ending the split.
class ConstructorStringParser {
public:
    explicit ConstructorStringParser(std::string_view input)
        : input_(input), tokens_(tokenize(input, TokenizePolicy::kLenient)) {}

    PatternInit run();

private:
    // Lets look-ahead run past the end: an index beyond the list gives the last token, which
    // matches no delimiter.
    const Token& safe_token(std::size_t index) const {
        return index < tokens_.size() ? tokens_[index] : tokens_.back();
    }
    // Tests the type as well as the text, so a character that acts as pattern syntax is not taken
    // for a URL delimiter.
    bool is_non_special_pattern_char(std::size_t index, std::string_view value) const {
        const Token& t = safe_token(index);
        if (t.value != value) return false;
        return t.type == TokenType::kChar || t.type == TokenType::kEscapedChar || t.type == TokenType::kInvalidChar;
    }
    bool is_char(std::string_view value) const { return is_non_special_pattern_char(token_index_, value); }
    bool is_search_prefix() const {
        if (is_char("?")) return true;
        if (tokens_[token_index_].value != "?") return false;
        if (token_index_ == 0) return true;
        const TokenType previous = safe_token(token_index_ - 1).type;
        return !(previous == TokenType::kName || previous == TokenType::kRegexp || previous == TokenType::kClose ||
                 previous == TokenType::kAsterisk);
    }
    bool next_is_authority_slashes() const {
        return is_non_special_pattern_char(token_index_ + 1, "/") && is_non_special_pattern_char(token_index_ + 2, "/");
    }
    // Cuts from the first token of the component up to, but not including, the current one, so the
    // delimiter is left out. Two equal positions give an empty string.
    std::string make_component_string() const {
        const std::size_t begin = safe_token(component_start_).index;
        const std::size_t end = tokens_[token_index_].index;
        return std::string(input_.substr(begin, end - begin));
    }
    // The increment has to be zero, or run would step over the first token of the component it is
    // about to read again.
    void rewind() {
        token_index_ = component_start_;
        token_increment_ = 0;
    }
    void rewind_and_set_state(State state) {
        rewind();
        state_ = state;
    }
    void change_state(State new_state, std::size_t skip);
    void step();

    std::string_view input_;
    std::vector<Token> tokens_;
    PatternInit result_;
    // Like token_index_, this counts tokens; byte offsets come from the tokens themselves.
    std::size_t component_start_ = 0;
    std::size_t token_index_ = 0;
    // Added to token_index_ by run after each token. It is set to 1 every round and to 0 by the
    // functions that have already placed the index.
    std::size_t token_increment_ = 1;
    int group_depth_ = 0;
    // Above zero while inside an IPv6 address, where a colon does not start a port.
    int ipv6_bracket_depth_ = 0;
    bool protocol_matches_special_scheme_ = false;
    State state_ = State::kInit;
};

void ConstructorStringParser::change_state(State new_state, std::size_t skip) {
    // Must come first, because the text depends on the old state, start and index, all of which
    // change below.
    if (auto slot = component_of(state_)) result_[*slot] = make_component_string();
    // A component that the string jumps over becomes empty instead of staying unset, since unset
    // later means "*". Moving to kDone fills nothing, so components after the last one written
    // remain wildcards. Slots that already hold a value are left alone.
    if (state_ != State::kInit && new_state != State::kDone) {
        if (one_of(state_, {State::kProtocol, State::kAuthority, State::kUsername, State::kPassword}) &&
            one_of(new_state, {State::kPort, State::kPathname, State::kSearch, State::kHash}) &&
            !result_[UrlPattern::kHostname]) {
            result_[UrlPattern::kHostname] = "";
        }
        if (one_of(state_, {State::kProtocol, State::kAuthority, State::kUsername, State::kPassword, State::kHostname,
                            State::kPort}) &&
            one_of(new_state, {State::kSearch, State::kHash}) && !result_[UrlPattern::kPathname]) {
            result_[UrlPattern::kPathname] = protocol_matches_special_scheme_ ? "/" : "";
        }
        if (one_of(state_, {State::kProtocol, State::kAuthority, State::kUsername, State::kPassword, State::kHostname,
                            State::kPort, State::kPathname}) &&
            new_state == State::kHash && !result_[UrlPattern::kSearch]) {
            result_[UrlPattern::kSearch] = "";
        }
    }
    state_ = new_state;
    // `skip` is the number of delimiter tokens to pass over: 3 for "://", 1 for "?" and 0 where a
    // "/" belongs to the pathname.
    token_index_ += skip;
    component_start_ = token_index_;
    token_increment_ = 0;
}

PatternInit ConstructorStringParser::run() {
    // Reaching the end token can send the scan back, but only out of kInit or kAuthority, and
    // neither is entered again afterwards, so the loop finishes.
    while (token_index_ < tokens_.size()) {
        token_increment_ = 1;
        if (tokens_[token_index_].type == TokenType::kEnd) {
            if (state_ == State::kInit) {
                // No protocol: a relative pattern, starting at the hash, search or path.
                rewind();
                if (is_char("#")) {
                    change_state(State::kHash, 1);
                } else if (is_search_prefix()) {
                    change_state(State::kSearch, 1);
                } else {
                    change_state(State::kPathname, 0);
                }
                token_index_ += token_increment_;
                continue;
            }
            if (state_ == State::kAuthority) {
                rewind_and_set_state(State::kHostname);
                token_index_ += token_increment_;
                continue;
            }
            change_state(State::kDone, 0);
            break;
        }
        if (tokens_[token_index_].type == TokenType::kOpen) {
            ++group_depth_;
            token_index_ += token_increment_;
            continue;
        }
        // Tokens inside braces are skipped so that a delimiter there does not split the string.
        // The closing brace falls through to step, where it matches no delimiter.
        if (group_depth_ > 0) {
            if (tokens_[token_index_].type == TokenType::kClose) {
                --group_depth_;
            } else {
                token_index_ += token_increment_;
                continue;
            }
        }
        step();
        token_index_ += token_increment_;
    }
    if (result_[UrlPattern::kHostname] && !result_[UrlPattern::kPort]) result_[UrlPattern::kPort] = "";
    return result_;
}

void ConstructorStringParser::step() {
    switch (state_) {
        case State::kInit:
            // The first colon shows that there is a protocol. The scan starts over and meets the
            // same colon again in kProtocol, where the text is stored.
            if (is_char(":")) rewind_and_set_state(State::kProtocol);
            break;
        case State::kProtocol:
            if (is_char(":")) {
                // Has to precede change_state, which moves the start of the component. The flag is
                // used just below and again when a missing pathname is filled in. A protocol that
                // does not compile throws from here.
                protocol_matches_special_scheme_ = protocol_pattern_matches_special_scheme(make_component_string());
                State next = State::kPathname;
                std::size_t skip = 1;
                if (next_is_authority_slashes()) {
                    next = State::kAuthority;
                    skip = 3;
                } else if (protocol_matches_special_scheme_) {
                    next = State::kAuthority;
                }
                change_state(next, skip);
            }
            break;
        case State::kAuthority:
            // A colon means nothing yet: in "user:pw@host" it splits the credentials, in "host:80"
            // it starts a port. Only an "@" before the path, search or hash tells which.
            if (is_char("@")) {
                rewind_and_set_state(State::kUsername);
            } else if (is_char("/") || is_search_prefix() || is_char("#")) {
                rewind_and_set_state(State::kHostname);
            }
            break;
        case State::kUsername:
            if (is_char(":")) {
                change_state(State::kPassword, 1);
            } else if (is_char("@")) {
                // Without a colon the password is never stored, so "user@host" accepts any
                // password.
                change_state(State::kHostname, 1);
            }
            break;
        case State::kPassword:
            if (is_char("@")) change_state(State::kHostname, 1);
            break;
        case State::kHostname:
            // In "[::1]:8080" the colons inside the brackets are seen at depth 1 and ignored; the
            // one after "]" is at depth 0 and starts the port.
            if (is_char("[")) {
                ++ipv6_bracket_depth_;
            } else if (is_char("]")) {
                --ipv6_bracket_depth_;
            } else if (is_char(":") && ipv6_bracket_depth_ == 0) {
                change_state(State::kPort, 1);
            } else if (is_char("/")) {
                change_state(State::kPathname, 0);
            } else if (is_search_prefix()) {
                change_state(State::kSearch, 1);
            } else if (is_char("#")) {
                change_state(State::kHash, 1);
            }
            break;
        case State::kPort:
            if (is_char("/")) {
                change_state(State::kPathname, 0);
            } else if (is_search_prefix()) {
                change_state(State::kSearch, 1);
            } else if (is_char("#")) {
                change_state(State::kHash, 1);
            }
            break;
        case State::kPathname:
            if (is_search_prefix()) {
                change_state(State::kSearch, 1);
            } else if (is_char("#")) {
                change_state(State::kHash, 1);
            }
            break;
        case State::kSearch:
            if (is_char("#")) change_state(State::kHash, 1);
            break;
        // Nothing ends a hash, so further "#" or "?" characters stay in it until the end token.
        case State::kHash:
        case State::kDone:
            break;
    }
}

}  // namespace

// The result owns its strings, so the input has to live only for the duration of this call.
PatternInit parse_constructor_string(std::string_view input) { return ConstructorStringParser(input).run(); }

bool protocol_pattern_matches_special_scheme(std::string_view protocol_pattern) {
    // Uses the same steps as the later compile of the protocol, so "http{s}?" is refused here
    // already because of its modifier, before the rest of the string is split.
    const auto parts = parse_pattern_string(protocol_pattern, default_options(), canonicalize_protocol);
    const auto pieces = literal_pieces(parts);
    for (std::string_view scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
        if (match_pieces(pieces, scheme)) return true;
    }
    return false;
}

}  // namespace weburl::detail
