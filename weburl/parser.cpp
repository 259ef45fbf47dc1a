// The basic URL parser of the WHATWG URL Standard, one case per state. It runs over
// valid UTF-8 bytes: every delimiter is ASCII, and non-ASCII bytes are only ever
// copied or percent-encoded, so a byte step is a code point step for all decisions.
#include "weburl/parser.h"

#include <cstddef>
#include <string>

#include "weburl/host.h"
#include "weburl/percent_encode.h"
#include "weburl/utf8.h"

namespace weburl::detail {
namespace {

constexpr int kEof = -1;

bool is_c0_control_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }
bool is_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }

// The input as the state machine reads it: valid UTF-8, stripped when parsing a new
// URL, without tabs and newlines.
std::string prepare_input(std::string_view raw, bool strip) {
    std::string valid;
    if (!is_valid_utf8(raw)) {
        valid = to_valid_utf8(raw);
        raw = valid;
    }
    if (strip) {
        while (!raw.empty() && is_c0_control_or_space(raw.front())) raw.remove_prefix(1);
        while (!raw.empty() && is_c0_control_or_space(raw.back())) raw.remove_suffix(1);
    }
    std::string out;
    out.reserve(raw.size());
    for (char c : raw) {
        if (!is_tab_or_newline(c)) out += c;
    }
    return out;
}

bool is_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}
bool is_normalized_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_alpha(s[0]) && s[1] == ':';
}
bool starts_with_windows_drive_letter(std::string_view s) {
    if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
    if (s.size() == 2) return true;
    const char c = s[2];
    return c == '/' || c == '\\' || c == '?' || c == '#';
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}
bool is_single_dot_segment(std::string_view s) { return s == "." || iequals(s, "%2e"); }
bool is_double_dot_segment(std::string_view s) {
    return s == ".." || iequals(s, ".%2e") || iequals(s, "%2e.") || iequals(s, "%2e%2e");
}

void shorten_path(UrlRecord& url) {
    if (url.scheme == "file" && url.path.size() == 1 && is_normalized_windows_drive_letter(url.path[0])) return;
    if (!url.path.empty()) url.path.pop_back();
}

class Parser {
public:
    Parser(std::string input, const UrlRecord* base, UrlRecord& url, std::optional<ParserState> state_override)
        : input_(std::move(input)),
          base_(base),
          url_(url),
          override_(state_override),
          state_(state_override.value_or(ParserState::kSchemeStart)) {}

    ParseOutcome run();

private:
    int c() const {
        return pointer_ >= 0 && static_cast<std::size_t>(pointer_) < input_.size()
                   ? static_cast<unsigned char>(input_[static_cast<std::size_t>(pointer_)])
                   : kEof;
    }
    std::string_view remaining() const {
        const auto next = static_cast<std::size_t>(pointer_ + 1);
        return next < input_.size() ? std::string_view(input_).substr(next) : std::string_view();
    }
    std::string_view from_pointer() const {
        const auto at = static_cast<std::size_t>(pointer_);
        return at < input_.size() ? std::string_view(input_).substr(at) : std::string_view();
    }
    bool special() const { return url_.is_special(); }
    bool special_backslash() const { return special() && c() == '\\'; }

    // Each returns nullopt to go on with the next code point, or the parse's end.
    std::optional<ParseOutcome> step();
    std::optional<ParseOutcome> scheme_start();
    std::optional<ParseOutcome> scheme();
    std::optional<ParseOutcome> no_scheme();
    std::optional<ParseOutcome> relative();
    std::optional<ParseOutcome> relative_slash();
    std::optional<ParseOutcome> authority();
    std::optional<ParseOutcome> host();
    std::optional<ParseOutcome> port();
    std::optional<ParseOutcome> file();
    std::optional<ParseOutcome> file_slash();
    std::optional<ParseOutcome> file_host();
    std::optional<ParseOutcome> path_start();
    std::optional<ParseOutcome> path();
    std::optional<ParseOutcome> opaque_path();
    std::optional<ParseOutcome> query();

    void copy_authority_from_base() {
        url_.username = base_->username;
        url_.password = base_->password;
        url_.host = base_->host;
        url_.port = base_->port;
    }

    std::string input_;
    const UrlRecord* base_;
    UrlRecord& url_;
    std::optional<ParserState> override_;
    ParserState state_;
    std::string buffer_;
    bool at_sign_seen_ = false;
    bool inside_brackets_ = false;
    bool password_token_seen_ = false;
    std::ptrdiff_t pointer_ = 0;
};

ParseOutcome Parser::run() {
    for (;;) {
        if (auto done = step()) return *done;
        if (pointer_ >= static_cast<std::ptrdiff_t>(input_.size())) return ParseOutcome::kOk;
        ++pointer_;
    }
}

std::optional<ParseOutcome> Parser::step() {
    switch (state_) {
        case ParserState::kSchemeStart:
            return scheme_start();
        case ParserState::kScheme:
            return scheme();
        case ParserState::kNoScheme:
            return no_scheme();
        case ParserState::kSpecialRelativeOrAuthority:
            if (c() == '/' && remaining().starts_with('/')) {
                state_ = ParserState::kSpecialAuthorityIgnoreSlashes;
                ++pointer_;
            } else {
                state_ = ParserState::kRelative;
                --pointer_;
            }
            return std::nullopt;
        case ParserState::kPathOrAuthority:
            if (c() == '/') {
                state_ = ParserState::kAuthority;
            } else {
                state_ = ParserState::kPath;
                --pointer_;
            }
            return std::nullopt;
        case ParserState::kRelative:
            return relative();
        case ParserState::kRelativeSlash:
            return relative_slash();
        case ParserState::kSpecialAuthoritySlashes:
            state_ = ParserState::kSpecialAuthorityIgnoreSlashes;
            if (c() == '/' && remaining().starts_with('/')) {
                ++pointer_;
            } else {
                --pointer_;
            }
            return std::nullopt;
        case ParserState::kSpecialAuthorityIgnoreSlashes:
            if (c() != '/' && c() != '\\') {
                state_ = ParserState::kAuthority;
                --pointer_;
            }
            return std::nullopt;
        case ParserState::kAuthority:
            return authority();
        case ParserState::kHost:
        case ParserState::kHostname:
            return host();
        case ParserState::kPort:
            return port();
        case ParserState::kFile:
            return file();
        case ParserState::kFileSlash:
            return file_slash();
        case ParserState::kFileHost:
            return file_host();
        case ParserState::kPathStart:
            return path_start();
        case ParserState::kPath:
            return path();
        case ParserState::kOpaquePath:
            return opaque_path();
        case ParserState::kQuery:
            return query();
        case ParserState::kFragment:
            if (c() != kEof) percent_encode_byte(*url_.fragment, static_cast<unsigned char>(c()), EncodeSet::kFragment);
            return std::nullopt;
    }
    return ParseOutcome::kFailure;
}

std::optional<ParseOutcome> Parser::scheme_start() {
    if (c() != kEof && is_ascii_alpha(static_cast<char>(c()))) {
        buffer_ += ascii_lower(static_cast<char>(c()));
        state_ = ParserState::kScheme;
    } else if (!override_) {
        state_ = ParserState::kNoScheme;
        --pointer_;
    } else {
        return ParseOutcome::kFailure;
    }
    return std::nullopt;
}

std::optional<ParseOutcome> Parser::scheme() {
    const int ch = c();
    if (ch != kEof && (is_ascii_alpha(static_cast<char>(ch)) || is_ascii_digit(static_cast<char>(ch)) || ch == '+' ||
                       ch == '-' || ch == '.')) {
        buffer_ += ascii_lower(static_cast<char>(ch));
        return std::nullopt;
    }
    if (ch == ':') {
        if (override_) {
            if (special() != is_special_scheme(buffer_)) return ParseOutcome::kOk;
            if ((url_.includes_credentials() || url_.port) && buffer_ == "file") return ParseOutcome::kOk;
            if (url_.scheme == "file" && url_.host && url_.host->empty()) return ParseOutcome::kOk;
        }
        url_.scheme = std::move(buffer_);
        buffer_.clear();
        if (override_) {
            if (url_.port && url_.port == default_port(url_.scheme)) url_.port.reset();
            return ParseOutcome::kOk;
        }
        if (url_.scheme == "file") {
            state_ = ParserState::kFile;
        } else if (special() && base_ && base_->scheme == url_.scheme) {
            state_ = ParserState::kSpecialRelativeOrAuthority;
        } else if (special()) {
            state_ = ParserState::kSpecialAuthoritySlashes;
        } else if (remaining().starts_with('/')) {
            state_ = ParserState::kPathOrAuthority;
            ++pointer_;
        } else {
            url_.opaque_path = std::string();
            state_ = ParserState::kOpaquePath;
        }
        return std::nullopt;
    }
    if (!override_) {
        buffer_.clear();
        state_ = ParserState::kNoScheme;
        pointer_ = -1;
        return std::nullopt;
    }
    return ParseOutcome::kFailure;
}

std::optional<ParseOutcome> Parser::no_scheme() {
    if (!base_ || (base_->opaque_path && c() != '#')) return ParseOutcome::kFailure;
    if (base_->opaque_path && c() == '#') {
        url_.scheme = base_->scheme;
        url_.opaque_path = base_->opaque_path;
        url_.query = base_->query;
        url_.fragment = std::string();
        state_ = ParserState::kFragment;
    } else if (base_->scheme != "file") {
        state_ = ParserState::kRelative;
        --pointer_;
    } else {
        state_ = ParserState::kFile;
        --pointer_;
    }
    return std::nullopt;
}

std::optional<ParseOutcome> Parser::relative() {
    url_.scheme = base_->scheme;
    if (c() == '/' || special_backslash()) {
        state_ = ParserState::kRelativeSlash;
        return std::nullopt;
    }
    copy_authority_from_base();
    url_.path = base_->path;
    url_.query = base_->query;
    if (c() == '?') {
        url_.query = std::string();
        state_ = ParserState::kQuery;
    } else if (c() == '#') {
        url_.fragment = std::string();
        state_ = ParserState::kFragment;
    } else if (c() != kEof) {
        url_.query.reset();
        shorten_path(url_);
        state_ = ParserState::kPath;
        --pointer_;
    }
    return std::nullopt;
}

std::optional<ParseOutcome> Parser::relative_slash() {
    if (special() && (c() == '/' || c() == '\\')) {
        state_ = ParserState::kSpecialAuthorityIgnoreSlashes;
    } else if (c() == '/') {
        state_ = ParserState::kAuthority;
    } else {
        copy_authority_from_base();
        state_ = ParserState::kPath;
        --pointer_;
    }
    return std::nullopt;
}

std::optional<ParseOutcome> Parser::authority() {
    const int ch = c();
    if (ch == '@') {
        if (at_sign_seen_) buffer_.insert(0, "%40");
        at_sign_seen_ = true;
        for (char b : buffer_) {
            if (b == ':' && !password_token_seen_) {
                password_token_seen_ = true;
                continue;
            }
            percent_encode_byte(password_token_seen_ ? url_.password : url_.username, static_cast<unsigned char>(b),
                                EncodeSet::kUserinfo);
        }
        buffer_.clear();
    } else if (ch == kEof || ch == '/' || ch == '?' || ch == '#' || special_backslash()) {
        if (at_sign_seen_ && buffer_.empty()) return ParseOutcome::kFailure;
        pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
        buffer_.clear();
        state_ = ParserState::kHost;
    } else {
        buffer_ += static_cast<char>(ch);
    }
    return std::nullopt;
}

std::optional<ParseOutcome> Parser::host() {
    const int ch = c();
    if (override_ && url_.scheme == "file") {
        --pointer_;
        state_ = ParserState::kFileHost;
    } else if (ch == ':' && !inside_brackets_) {
        if (buffer_.empty()) return ParseOutcome::kFailure;
        if (override_ == ParserState::kHostname) return ParseOutcome::kFailure;
        auto parsed = parse_host(buffer_, !special());
        if (!parsed) return ParseOutcome::kFailure;
        url_.host = std::move(parsed);
        buffer_.clear();
        state_ = ParserState::kPort;
    } else if (ch == kEof || ch == '/' || ch == '?' || ch == '#' || special_backslash()) {
        --pointer_;
        if (special() && buffer_.empty()) return ParseOutcome::kFailure;
        if (override_ && buffer_.empty() && (url_.includes_credentials() || url_.port)) return ParseOutcome::kFailure;
        auto parsed = parse_host(buffer_, !special());
        if (!parsed) return ParseOutcome::kFailure;
        url_.host = std::move(parsed);
        buffer_.clear();
        state_ = ParserState::kPathStart;
        if (override_) return ParseOutcome::kOk;
    } else {
        if (ch == '[') inside_brackets_ = true;
        if (ch == ']') inside_brackets_ = false;
        buffer_ += static_cast<char>(ch);
    }
    return std::nullopt;
}

std::optional<ParseOutcome> Parser::port() {
    const int ch = c();
    if (ch != kEof && is_ascii_digit(static_cast<char>(ch))) {
        // Leading zeros are allowed; anything with more than five significant digits
        // is out of range, so the buffer never needs to hold more.
        if (buffer_ == "0") buffer_.clear();
        buffer_ += static_cast<char>(ch);
        if (buffer_.size() > 5) return ParseOutcome::kFailure;
        return std::nullopt;
    }
    if (ch == kEof || ch == '/' || ch == '?' || ch == '#' || special_backslash() || override_) {
        if (!buffer_.empty()) {
            const unsigned long value = std::stoul(buffer_);
            if (value > 65535) return ParseOutcome::kFailure;
            const auto number = static_cast<std::uint16_t>(value);
            if (number == default_port(url_.scheme)) {
                url_.port.reset();
            } else {
                url_.port = number;
            }
            buffer_.clear();
            if (override_) return ParseOutcome::kOk;
        }
        if (override_) return ParseOutcome::kFailure;
        state_ = ParserState::kPathStart;
        --pointer_;
        return std::nullopt;
    }
    return ParseOutcome::kFailure;
}

std::optional<ParseOutcome> Parser::file() {
    url_.scheme = "file";
    url_.host = std::string();
    if (c() == '/' || c() == '\\') {
        state_ = ParserState::kFileSlash;
    } else if (base_ && base_->scheme == "file") {
        url_.host = base_->host;
        url_.path = base_->path;
        url_.query = base_->query;
        if (c() == '?') {
            url_.query = std::string();
            state_ = ParserState::kQuery;
        } else if (c() == '#') {
            url_.fragment = std::string();
            state_ = ParserState::kFragment;
        } else if (c() != kEof) {
            url_.query.reset();
            if (!starts_with_windows_drive_letter(from_pointer())) {
                shorten_path(url_);
            } else {
                url_.path.clear();
            }
            state_ = ParserState::kPath;
            --pointer_;
        }
    } else {
        state_ = ParserState::kPath;
        --pointer_;
    }
    return std::nullopt;
}

std::optional<ParseOutcome> Parser::file_slash() {
    if (c() == '/' || c() == '\\') {
        state_ = ParserState::kFileHost;
        return std::nullopt;
    }
    if (base_ && base_->scheme == "file") {
        url_.host = base_->host;
        if (!starts_with_windows_drive_letter(from_pointer()) && !base_->path.empty() &&
            is_normalized_windows_drive_letter(base_->path[0])) {
            url_.path.push_back(base_->path[0]);
        }
    }
    state_ = ParserState::kPath;
    --pointer_;
    return std::nullopt;
}

std::optional<ParseOutcome> Parser::file_host() {
    const int ch = c();
    if (!(ch == kEof || ch == '/' || ch == '\\' || ch == '?' || ch == '#')) {
        buffer_ += static_cast<char>(ch);
        return std::nullopt;
    }
    --pointer_;
    if (!override_ && is_windows_drive_letter(buffer_)) {
        // The buffer stays: the path state takes it as the first segment.
        state_ = ParserState::kPath;
    } else if (buffer_.empty()) {
        url_.host = std::string();
        if (override_) return ParseOutcome::kOk;
        state_ = ParserState::kPathStart;
    } else {
        auto parsed = parse_host(buffer_, !special());
        if (!parsed) return ParseOutcome::kFailure;
        if (*parsed == "localhost") parsed->clear();
        url_.host = std::move(parsed);
        if (override_) return ParseOutcome::kOk;
        buffer_.clear();
        state_ = ParserState::kPathStart;
    }
    return std::nullopt;
}

std::optional<ParseOutcome> Parser::path_start() {
    const int ch = c();
    if (special()) {
        state_ = ParserState::kPath;
        if (ch != '/' && ch != '\\') --pointer_;
    } else if (!override_ && ch == '?') {
        url_.query = std::string();
        state_ = ParserState::kQuery;
    } else if (!override_ && ch == '#') {
        url_.fragment = std::string();
        state_ = ParserState::kFragment;
    } else if (ch != kEof) {
        state_ = ParserState::kPath;
        if (ch != '/') --pointer_;
    } else if (override_ && !url_.host) {
        url_.path.emplace_back();
    }
    return std::nullopt;
}

std::optional<ParseOutcome> Parser::path() {
    const int ch = c();
    const bool slash = ch == '/' || special_backslash();
    if (!(ch == kEof || slash || (!override_ && (ch == '?' || ch == '#')))) {
        percent_encode_byte(buffer_, static_cast<unsigned char>(ch), EncodeSet::kPath);
        return std::nullopt;
    }
    if (is_double_dot_segment(buffer_)) {
        shorten_path(url_);
        if (!slash) url_.path.emplace_back();
    } else if (is_single_dot_segment(buffer_)) {
        if (!slash) url_.path.emplace_back();
    } else {
        if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(buffer_)) buffer_[1] = ':';
        url_.path.push_back(std::move(buffer_));
    }
    buffer_.clear();
    if (ch == '?') {
        url_.query = std::string();
        state_ = ParserState::kQuery;
    }
    if (ch == '#') {
        url_.fragment = std::string();
        state_ = ParserState::kFragment;
    }
    return std::nullopt;
}

std::optional<ParseOutcome> Parser::opaque_path() {
    const int ch = c();
    std::string& path = *url_.opaque_path;
    if (ch == '?') {
        url_.query = std::string();
        state_ = ParserState::kQuery;
    } else if (ch == '#') {
        url_.fragment = std::string();
        state_ = ParserState::kFragment;
    } else if (ch == ' ') {
        // A space before the query or fragment would be lost when re-parsed.
        const std::string_view rest = remaining();
        path += (rest.starts_with('?') || rest.starts_with('#')) ? "%20" : " ";
    } else if (ch != kEof) {
        percent_encode_byte(path, static_cast<unsigned char>(ch), EncodeSet::kC0Control);
    }
    return std::nullopt;
}

std::optional<ParseOutcome> Parser::query() {
    const int ch = c();
    if ((!override_ && ch == '#') || ch == kEof) {
        percent_encode(*url_.query, buffer_, special() ? EncodeSet::kSpecialQuery : EncodeSet::kQuery);
        buffer_.clear();
        if (ch == '#') {
            url_.fragment = std::string();
            state_ = ParserState::kFragment;
        }
    } else {
        buffer_ += static_cast<char>(ch);
    }
    return std::nullopt;
}

}  // namespace

ParseOutcome basic_parse(std::string_view input, const UrlRecord* base, UrlRecord& url,
                         std::optional<ParserState> state_override) {
    Parser parser(prepare_input(input, !state_override), base, url, state_override);
    return parser.run();
}

}  // namespace weburl::detail
