// The basic URL parser of the WHATWG URL Standard, one case per state. It runs over
// valid UTF-8 bytes: every delimiter is ASCII, and non-ASCII bytes are only ever
// copied or percent-encoded, so a byte step is a code point step for all decisions.
#include "weburl/parser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "weburl/host.h"
#include "weburl/percent_encode.h"
#include "weburl/utf8.h"

namespace weburl::detail {
namespace {

// Outside 0 to 255, the values c() gives for input bytes, so a NUL byte is not taken for the end.
constexpr int kEof = -1;

// Without the cast, bytes from 0x80 up would be negative where char is signed, and would pass the
// test.
bool is_c0_control_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }
bool is_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }

bool has_tab_or_newline(std::string_view s) {
    for (char c : s) {
        if (is_tab_or_newline(c)) return true;
    }
    return false;
}

// Any byte >= 0x80 or < 0x0E (the range that holds tab, LF and CR) in `word`.
bool may_need_preparing(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    // Subtracting 0x0E sets the high bit of a smaller byte: 0x09 gives 0xFB, while 'a' (0x61)
    // gives 0x53. "& ~word" drops bytes that had the bit before, and these are reported by word
    // itself. A borrow can mark a neighbouring byte as well, but only when a lower byte was a real
    // hit, so the yes or no for the whole word holds.
    return ((word | ((word - kOnes * 0x0E) & ~word)) & kHighBits) != 0;
}

// Most inputs are ASCII without tabs or newlines: they need neither the UTF-8 check
// nor a copy. Eight bytes are tested at a time; a hit and the tail are then looked at
// byte by byte.
bool is_plain_ascii(std::string_view s) {
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, s.data() + i, 8);
        // A hit is no verdict yet: 0x0B trips the word test but is neither tab nor newline, so the
        // byte loop decides.
        if (may_need_preparing(word)) break;
    }
    for (; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b >= 0x80 || is_tab_or_newline(s[i])) return false;
    }
    return true;
}

// The input as the state machine reads it: valid UTF-8, stripped when parsing a new
// URL, without tabs and newlines. `storage` holds it when it differs from `raw`.
std::string_view prepare_input(std::string_view raw, bool strip, std::string& storage) {
    // With a state override, spaces at the ends are part of the value and stay; tabs and newlines
    // are still removed.
    if (strip) {
        // Stripping before the UTF-8 repair is the same: both ends are ASCII bytes.
        while (!raw.empty() && is_c0_control_or_space(raw.front())) raw.remove_prefix(1);
        while (!raw.empty() && is_c0_control_or_space(raw.back())) raw.remove_suffix(1);
    }
    if (is_plain_ascii(raw)) return raw;
    const bool valid = is_valid_utf8(raw);
    if (valid && !has_tab_or_newline(raw)) return raw;
    std::string repaired;
    if (!valid) {
        repaired = to_valid_utf8(raw);
        // raw now views a local string, so the result has to be the copy made in storage.
        raw = repaired;
    }
    storage.reserve(raw.size());
    for (char c : raw) {
        if (!is_tab_or_newline(c)) storage += c;
    }
    return storage;
}

bool is_scheme_code_point(char c) {
    return is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.';
}

// Input may use '|' for ':'. path() rewrites it when storing, which is why the tests on stored
// paths use the normalized form.
bool is_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}
bool is_normalized_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_alpha(s[0]) && s[1] == ':';
}
// The two characters must be followed by a delimiter or the end: "C|" and "C:/x" pass, "C:x" does
// not.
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
// An encoded dot counts as a dot in either letter case, so "%2E" is treated like ".".
bool is_single_dot_segment(std::string_view s) { return s == "." || iequals(s, "%2e"); }
bool is_double_dot_segment(std::string_view s) {
    return s == ".." || iequals(s, ".%2e") || iequals(s, "%2e.") || iequals(s, "%2e%2e");
}

void shorten_path(UrlRecord& url) {
    if (url.scheme == "file" && url.path_has_one_segment() &&
        is_normalized_windows_drive_letter(url.first_path_segment())) {
        return;
    }
    if (!url.path_is_empty()) url.pop_path_segment();
}

// The states that read a run of code points (authority, host, path, query, ...) read
// it in one call up to their delimiter, writing straight into the record.
// A state's answer. A plain enum rather than std::optional<ParseOutcome>: the
// optional came back through memory, stalling every state's return.
enum class Step : unsigned char { kContinue, kOk, kFailure };

class Parser {
public:
    // Without an override the parse starts at the scheme. With one it starts in the given state on
    // a record that already has parts, which is why special_ is first taken from url.
    Parser(std::string_view input, const UrlRecord* base, UrlRecord& url, std::optional<ParserState> state_override)
        : input_(prepare_input(input, !state_override, storage_)),
          base_(base),
          url_(url),
          override_(state_override),
          state_(state_override.value_or(ParserState::kSchemeStart)),
          special_(url.is_special()) {}
    Parser(const Parser&) = delete;  // input_ may view storage_
    Parser& operator=(const Parser&) = delete;

    ParseOutcome run();

private:
    // pointer_ may be -1 or past the end; both read as kEof.
    int c() const {
        return pointer_ >= 0 && static_cast<std::size_t>(pointer_) < input_.size()
                   ? static_cast<unsigned char>(input_[static_cast<std::size_t>(pointer_)])
                   : kEof;
    }
    // The pointer as an index, at most the input's end.
    std::size_t pos() const {
        return pointer_ < 0 ? 0 : std::min(static_cast<std::size_t>(pointer_), input_.size());
    }
    std::string_view remaining() const {
        const auto next = static_cast<std::size_t>(pointer_ + 1);
        return next < input_.size() ? input_.substr(next) : std::string_view();
    }
    std::string_view from_pointer() const { return input_.substr(pos()); }
    void set_pointer(std::size_t index) { pointer_ = static_cast<std::ptrdiff_t>(index); }
    bool special() const { return special_; }
    bool special_backslash() const { return special_ && c() == '\\'; }
    // End of an authority or host (the end of the input ends them too).
    bool ends_authority(char ch) const { return ch == '/' || ch == '?' || ch == '#' || (special_ && ch == '\\'); }
    // With an override, '?' and '#' do not end a segment but belong to the path text.
    bool ends_path_segment(char ch) const {
        return ch == '/' || (special_ && ch == '\\') || (!override_ && (ch == '?' || ch == '#'));
    }
    // special_ caches a property of the scheme and decides which delimiters count, so the scheme
    // must be changed through here or the two disagree.
    void set_scheme(std::string scheme) {
        url_.scheme = std::move(scheme);
        special_ = is_special_scheme(url_.scheme);
    }

    // Each says whether to go on with the next code point or to end the parse.
    Step scheme_start();
    Step scheme();
    Step no_scheme();
    Step relative();
    Step relative_slash();
    Step authority();
    Step host();
    Step port();
    Step file();
    Step file_slash();
    Step file_host();
    Step path_start();
    Step path();
    Step opaque_path();
    Step query();
    Step fragment();

    // base_ must not be null; the states that call this are reached only after scheme() or
    // no_scheme() has checked it.
    void copy_authority_from_base() {
        url_.username = base_->username;
        url_.password = base_->password;
        url_.host = base_->host;
        url_.port = base_->port;
    }

    std::string storage_;  // declared before input_, which may view it
    std::string_view input_;
    const UrlRecord* base_;
    UrlRecord& url_;
    std::optional<ParserState> override_;
    ParserState state_;
    bool special_;
    // Carries the lower-cased scheme, later the port digits, from one step to the next; it has to
    // be empty when port() starts.
    std::string buffer_;
    // Signed, because a state may step back to -1 to have byte 0 read again.
    std::ptrdiff_t pointer_ = 0;
};

// One loop over the states; the switch sits here rather than in a function called
// per code point, which costs a call frame each time.
ParseOutcome Parser::run() {
    // The ++pointer_ moves past the byte a state has handled. A state that merely picks its
    // successor undoes this with --pointer_, so that the successor sees the same byte.
    for (;; ++pointer_) {
        Step done = Step::kContinue;
        switch (state_) {
            case ParserState::kSchemeStart:
                done = scheme_start();
                break;
            case ParserState::kScheme:
                done = scheme();
                break;
            case ParserState::kNoScheme:
                done = no_scheme();
                break;
            case ParserState::kSpecialRelativeOrAuthority:
                // The scheme equals the base's here, and just "//" starts a new authority:
                // "http:x" against an http base is a relative path.
                if (c() == '/' && remaining().starts_with('/')) {
                    state_ = ParserState::kSpecialAuthorityIgnoreSlashes;
                    ++pointer_;
                } else {
                    state_ = ParserState::kRelative;
                    --pointer_;
                }
                break;
            case ParserState::kPathOrAuthority:
                if (c() == '/') {
                    state_ = ParserState::kAuthority;
                } else {
                    state_ = ParserState::kPath;
                    --pointer_;
                }
                break;
            case ParserState::kRelative:
                done = relative();
                break;
            case ParserState::kRelativeSlash:
                done = relative_slash();
                break;
            case ParserState::kSpecialAuthoritySlashes:
                // The next state is the same with or without "//", so "http:h" and "http:/h" reach
                // the authority as well.
                state_ = ParserState::kSpecialAuthorityIgnoreSlashes;
                if (c() == '/' && remaining().starts_with('/')) {
                    ++pointer_;
                } else {
                    --pointer_;
                }
                break;
            case ParserState::kSpecialAuthorityIgnoreSlashes:
                if (c() != '/' && c() != '\\') {
                    state_ = ParserState::kAuthority;
                    --pointer_;
                }
                break;
            case ParserState::kAuthority:
                done = authority();
                break;
            case ParserState::kHost:
            case ParserState::kHostname:
                done = host();
                break;
            case ParserState::kPort:
                done = port();
                break;
            case ParserState::kFile:
                done = file();
                break;
            case ParserState::kFileSlash:
                done = file_slash();
                break;
            case ParserState::kFileHost:
                done = file_host();
                break;
            case ParserState::kPathStart:
                done = path_start();
                break;
            case ParserState::kPath:
                done = path();
                break;
            case ParserState::kOpaquePath:
                done = opaque_path();
                break;
            case ParserState::kQuery:
                done = query();
                break;
            case ParserState::kFragment:
                done = fragment();
                break;
        }
        if (done != Step::kContinue) return done == Step::kOk ? ParseOutcome::kOk : ParseOutcome::kFailure;
        if (pointer_ >= static_cast<std::ptrdiff_t>(input_.size())) return ParseOutcome::kOk;
    }
}

Step Parser::scheme_start() {
    if (c() != kEof && is_ascii_alpha(static_cast<char>(c()))) {
        buffer_ += ascii_lower(static_cast<char>(c()));
        state_ = ParserState::kScheme;
    } else if (!override_) {
        state_ = ParserState::kNoScheme;
        --pointer_;
    } else {
        return Step::kFailure;
    }
    return Step::kContinue;
}

Step Parser::scheme() {
    const std::size_t begin = pos();
    std::size_t end = begin;
    while (end < input_.size() && is_scheme_code_point(input_[end])) ++end;
    set_pointer(end);
    const int ch = c();
    // buffer_ already holds the first letter, lower-cased by scheme_start(), so just the appended
    // part needs lowering.
    const std::size_t lowered_from = buffer_.size();
    buffer_.append(input_.substr(begin, end - begin));
    for (std::size_t i = lowered_from; i < buffer_.size(); ++i) buffer_[i] = ascii_lower(buffer_[i]);
    if (ch == ':') {
        if (override_) {
            // An override may not switch between special and non-special schemes. kOk here leaves
            // the record unchanged without reporting an error.
            if (special() != is_special_scheme(buffer_)) return Step::kOk;
            // A file URL takes no credentials or port, so a URL that has them keeps its scheme.
            // The next test likewise keeps a file URL with an empty host, which host() would
            // refuse for a special scheme.
            if ((url_.includes_credentials() || url_.port) && buffer_ == "file") return Step::kOk;
            if (url_.scheme == "file" && url_.host && url_.host->empty()) return Step::kOk;
        }
        set_scheme(std::move(buffer_));
        buffer_.clear();
        if (override_) {
            if (url_.port && url_.port == default_port(url_.scheme)) url_.port.reset();
            return Step::kOk;
        }
        // Tested before the base comparison, because file has its own states, which look at the
        // base themselves.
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
            // No '/' follows the colon, as in "mailto:x". opaque_path() appends to this string, so
            // it must exist before that state runs.
            url_.opaque_path = std::string();
            state_ = ParserState::kOpaquePath;
        }
        return Step::kContinue;
    }
    if (!override_) {
        buffer_.clear();
        state_ = ParserState::kNoScheme;
        // There was no scheme after all, as in "a/b". The loop's increment turns -1 into 0, so the
        // whole input is read again.
        pointer_ = -1;
        return Step::kContinue;
    }
    return Step::kFailure;
}

Step Parser::no_scheme() {
    // A base with an opaque path has no segments to resolve against, so the only relative input it
    // accepts is a new fragment.
    if (!base_ || (base_->opaque_path && c() != '#')) return Step::kFailure;
    if (base_->opaque_path && c() == '#') {
        set_scheme(base_->scheme);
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
    return Step::kContinue;
}

Step Parser::relative() {
    set_scheme(base_->scheme);
    if (c() == '/' || special_backslash()) {
        state_ = ParserState::kRelativeSlash;
        return Step::kContinue;
    }
    // Takes over the base's parts, then drops what the input replaces: "?q" keeps the path, "#f"
    // keeps the query too, and empty input keeps both. The base's fragment is not copied.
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
        // Takes off the base's last segment, so "c" against "/a/b" gives "/a/c".
        shorten_path(url_);
        state_ = ParserState::kPath;
        --pointer_;
    }
    return Step::kContinue;
}

Step Parser::relative_slash() {
    if (special() && (c() == '/' || c() == '\\')) {
        state_ = ParserState::kSpecialAuthorityIgnoreSlashes;
    } else if (c() == '/') {
        state_ = ParserState::kAuthority;
    } else {
        // A single slash keeps the base's authority but not its path, which path() builds anew
        // from the input.
        copy_authority_from_base();
        state_ = ParserState::kPath;
        --pointer_;
    }
    return Step::kContinue;
}

// Reads up to the end of the authority; every '@' ends the userinfo read so far.
Step Parser::authority() {
    bool at_sign_seen = false;
    bool password_token_seen = false;
    std::size_t begin = pos();
    std::size_t i = begin;
    for (; i < input_.size() && !ends_authority(input_[i]); ++i) {
        if (input_[i] != '@') continue;
        // The earlier '@' turned out to be part of the userinfo, so it is put back encoded:
        // "a@b@h" gives the username "a%40b" and the host "h".
        if (at_sign_seen) (password_token_seen ? url_.password : url_.username) += "%40";
        at_sign_seen = true;
        std::string_view userinfo = input_.substr(begin, i - begin);
        if (!password_token_seen) {
            // Only the first ':' separates the two: in "u:p:q@h" the password comes from "p:q".
            const std::size_t colon = userinfo.find(':');
            percent_encode(url_.username, userinfo.substr(0, colon), EncodeSet::kUserinfo);
            if (colon != std::string_view::npos) {
                password_token_seen = true;
                userinfo.remove_prefix(colon + 1);
            } else {
                userinfo = {};
            }
        }
        percent_encode(url_.password, userinfo, EncodeSet::kUserinfo);
        begin = i + 1;
    }
    if (at_sign_seen && begin == i) return Step::kFailure;
    // The host state reads again from the code point after the last '@'.
    pointer_ = static_cast<std::ptrdiff_t>(begin) - 1;
    state_ = ParserState::kHost;
    return Step::kContinue;
}

Step Parser::host() {
    // file_host() knows the rules for drive letters and "localhost"; stepping back lets it start
    // on the same byte.
    if (override_ && url_.scheme == "file") {
        --pointer_;
        state_ = ParserState::kFileHost;
        return Step::kContinue;
    }
    const std::size_t begin = pos();
    std::size_t end = begin;
    bool inside_brackets = false;
    for (; end < input_.size() && !ends_authority(input_[end]); ++end) {
        const char ch = input_[end];
        // Colons inside brackets belong to an IPv6 address and must not start the port.
        if (ch == ':' && !inside_brackets) break;
        if (ch == '[') inside_brackets = true;
        if (ch == ']') inside_brackets = false;
    }
    set_pointer(end);
    const std::string_view buffer = input_.substr(begin, end - begin);
    if (c() == ':') {
        if (buffer.empty()) return Step::kFailure;
        // This override sets the name alone, so "h:80" is refused as a whole and the old host
        // stays.
        if (override_ == ParserState::kHostname) return Step::kFailure;
        auto parsed = parse_host(buffer, !special());
        if (!parsed) return Step::kFailure;
        url_.host = std::move(parsed);
        state_ = ParserState::kPort;
        return Step::kContinue;
    }
    // Steps back so that path_start() sees the delimiter, or kEof.
    --pointer_;
    // A special URL needs a host. In the next test, an override may not empty the host while
    // credentials or a port depend on it.
    if (special() && buffer.empty()) return Step::kFailure;
    if (override_ && buffer.empty() && (url_.includes_credentials() || url_.port)) return Step::kFailure;
    auto parsed = parse_host(buffer, !special());
    if (!parsed) return Step::kFailure;
    url_.host = std::move(parsed);
    state_ = ParserState::kPathStart;
    if (override_) return Step::kOk;
    return Step::kContinue;
}

// Takes one byte per call and collects the digits in buffer_; the first byte that is not a digit
// converts them.
Step Parser::port() {
    const int ch = c();
    if (ch != kEof && is_ascii_digit(static_cast<char>(ch))) {
        // Leading zeros are allowed; anything with more than five significant digits
        // is out of range, so the buffer never needs to hold more.
        if (buffer_ == "0") buffer_.clear();
        buffer_ += static_cast<char>(ch);
        if (buffer_.size() > 5) return Step::kFailure;
        return Step::kContinue;
    }
    // With an override, any other character ends the number too: "8080abc" sets 8080. Without one,
    // it fails the URL.
    if (ch == kEof || ch == '/' || ch == '?' || ch == '#' || special_backslash() || override_) {
        if (!buffer_.empty()) {
            // buffer_ holds one to five digits, so stoul cannot throw, but 65536 to 99999 still
            // need the range check.
            const unsigned long value = std::stoul(buffer_);
            if (value > 65535) return Step::kFailure;
            const auto number = static_cast<std::uint16_t>(value);
            if (number == default_port(url_.scheme)) {
                url_.port.reset();
            } else {
                url_.port = number;
            }
            buffer_.clear();
            if (override_) return Step::kOk;
        }
        // No digits were found, so the port is left as it was.
        if (override_) return Step::kFailure;
        state_ = ParserState::kPathStart;
        --pointer_;
        return Step::kContinue;
    }
    return Step::kFailure;
}

Step Parser::file() {
    set_scheme("file");
    // An empty host, not an absent one; it remains if neither the input nor a file base supplies
    // another.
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
            // A drive letter in the input replaces the base's whole path; otherwise just the last
            // segment makes way.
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
    return Step::kContinue;
}

Step Parser::file_slash() {
    if (c() == '/' || c() == '\\') {
        state_ = ParserState::kFileHost;
        return Step::kContinue;
    }
    if (base_ && base_->scheme == "file") {
        url_.host = base_->host;
        if (!starts_with_windows_drive_letter(from_pointer()) && !base_->path_is_empty() &&
            is_normalized_windows_drive_letter(base_->first_path_segment())) {
            url_.path += '/';
            url_.path += base_->first_path_segment();
        }
    }
    state_ = ParserState::kPath;
    --pointer_;
    return Step::kContinue;
}

Step Parser::file_host() {
    const std::size_t begin = pos();
    for (int ch = c(); !(ch == kEof || ch == '/' || ch == '\\' || ch == '?' || ch == '#'); ch = c()) ++pointer_;
    const std::string_view buffer = input_.substr(begin, pos() - begin);
    --pointer_;
    if (!override_ && is_windows_drive_letter(buffer)) {
        // The path state reads the drive letter again as the first segment; none of
        // its code points is encoded.
        set_pointer(begin);
        --pointer_;
        state_ = ParserState::kPath;
    } else if (buffer.empty()) {
        url_.host = std::string();
        if (override_) return Step::kOk;
        state_ = ParserState::kPathStart;
    } else {
        auto parsed = parse_host(buffer, !special());
        if (!parsed) return Step::kFailure;
        // In a file URL "localhost" means the same as no host name, and the empty form is the one
        // stored.
        if (*parsed == "localhost") parsed->clear();
        url_.host = std::move(parsed);
        if (override_) return Step::kOk;
        state_ = ParserState::kPathStart;
    }
    return Step::kContinue;
}

Step Parser::path_start() {
    const int ch = c();
    if (special()) {
        state_ = ParserState::kPath;
        // path() writes the '/' of each segment itself. A slash here is therefore passed over,
        // while another character is stepped back to, so that it becomes part of the segment.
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
        // With an override, an empty value on a URL without a host leaves one empty segment.
        url_.path += '/';
    }
    return Step::kContinue;
}

// Reads one segment, encoding it straight onto the path; dot segments are then
// taken off again.
Step Parser::path() {
    // The length before this segment, to which the path is cut back if it proves to be a dot
    // segment.
    const std::size_t segment_begin = url_.path.size();
    const std::size_t begin = pos();
    if (segment_begin == 0) url_.path.reserve(input_.size() - begin + 1);
    url_.path += '/';
    std::size_t end = begin;
    while (end < input_.size() && !ends_path_segment(input_[end])) ++end;
    set_pointer(end);
    const int ch = c();
    percent_encode(url_.path, input_.substr(begin, end - begin), EncodeSet::kPath);
    const bool slash = ch == '/' || special_backslash();
    // A view into url_.path, valid until the path is resized, so it must not be read after these
    // branches.
    const std::string_view segment = std::string_view(url_.path).substr(segment_begin + 1);
    if (is_double_dot_segment(segment)) {
        // For "/a/b/.." the path is cut to "/a/b" and shortened to "/a". With no slash following,
        // a '/' is added to give "/a/"; with one, the next call writes it.
        url_.path.resize(segment_begin);
        shorten_path(url_);
        if (!slash) url_.path += '/';
    } else if (is_single_dot_segment(segment)) {
        url_.path.resize(segment_begin);
        if (!slash) url_.path += '/';
    } else if (url_.scheme == "file" && segment_begin == 0 && is_windows_drive_letter(segment)) {
        // Index 0 is the '/' and index 1 the letter, so "/C|" becomes "/C:".
        url_.path[2] = ':';
    }
    if (ch == '?') {
        url_.query = std::string();
        state_ = ParserState::kQuery;
    }
    if (ch == '#') {
        url_.fragment = std::string();
        state_ = ParserState::kFragment;
    }
    return Step::kContinue;
}

Step Parser::opaque_path() {
    const std::size_t begin = pos();
    std::size_t end = begin;
    while (end < input_.size() && input_[end] != '?' && input_[end] != '#') ++end;
    std::string_view run = input_.substr(begin, end - begin);
    // A space before the query or fragment would be lost when re-parsed.
    const bool space_before_delimiter = end < input_.size() && run.ends_with(' ');
    // One space is enough: once it is "%20", the spaces before it no longer stand at the end of
    // the path.
    if (space_before_delimiter) run.remove_suffix(1);
    std::string& path = *url_.opaque_path;
    percent_encode(path, run, EncodeSet::kC0Control);
    if (space_before_delimiter) path += "%20";
    set_pointer(end);
    if (c() == '?') {
        url_.query = std::string();
        state_ = ParserState::kQuery;
    } else if (c() == '#') {
        url_.fragment = std::string();
        state_ = ParserState::kFragment;
    }
    return Step::kContinue;
}

Step Parser::query() {
    const std::size_t begin = pos();
    // With an override, '#' is part of the query text, so the input is read to its end.
    std::size_t end = override_ ? std::string_view::npos : input_.find('#', begin);
    if (end == std::string_view::npos) end = input_.size();
    // Appends to a string that must already exist. Each state that moves to kQuery sets it, and a
    // caller starting in this state has to do so as well.
    percent_encode(*url_.query, input_.substr(begin, end - begin),
                   special() ? EncodeSet::kSpecialQuery : EncodeSet::kQuery);
    set_pointer(end);
    if (c() == '#') {
        url_.fragment = std::string();
        state_ = ParserState::kFragment;
    }
    return Step::kContinue;
}

Step Parser::fragment() {
    // Nothing ends a fragment, so further '#' and '?' characters are part of it. As with the
    // query, the string must have been set before.
    percent_encode(*url_.fragment, from_pointer(), EncodeSet::kFragment);
    set_pointer(input_.size());
    return Step::kContinue;
}

}  // namespace

// Writes into url while the states run, so kFailure can leave it partly changed, and a caller that
// needs the old record must keep a copy. States append to the username, password and path, so a
// parse without an override needs an empty record.
ParseOutcome basic_parse(std::string_view input, const UrlRecord* base, UrlRecord& url,
                         std::optional<ParserState> state_override) {
    Parser parser(input, base, url, state_override);
    return parser.run();
}

}  // namespace weburl::detail
