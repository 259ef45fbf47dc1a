/*
 * Rewrites literal pattern text into the form a parsed URL would hold, so that matching can
 * compare bytes. Most functions fill a scratch record, run the URL parser on it in the state of a
 * single component and read that component back. User names and passwords are percent-encoded
 * directly, and IPv6 hosts only have their characters checked. The functions that use the parser
 * return early on empty text, and a parser failure becomes a PatternError.
 */
#include "weburl/pattern_canonicalize.h"

#include "weburl/parser.h"
#include "weburl/pattern_error.h"
#include "weburl/percent_encode.h"
#include "weburl/url_record.h"
#include "weburl/utf8.h"

namespace weburl::detail {
namespace {

// The dummy URL that components are canonicalised in: a special URL, so hosts are
// domains and paths and queries use the special rules.
UrlRecord dummy_url() {
    UrlRecord url;
    url.scheme = "https";
    url.host = "dummy.invalid";
    url.path = "/";
    return url;
}

// Passes no base URL, so the value stands alone. On failure the record may be half written;
// callers drop it as the exception leaves them.
void parse_or_throw(std::string_view value, UrlRecord& url, ParserState state) {
    if (basic_parse(value, nullptr, url, state) == ParseOutcome::kFailure) {
        throw PatternError("invalid URL component in pattern");
    }
}

}  // namespace

std::string canonicalize_protocol(std::string_view value) {
    if (value.empty()) return {};
    UrlRecord url;
    if (basic_parse(std::string(value) + "://dummy.invalid/", nullptr, url) == ParseOutcome::kFailure) {
        throw PatternError("invalid protocol in pattern");
    }
    return url.scheme;
}

// Encodes what the userinfo part may not hold literally: "a@b" becomes "a%40b".
std::string canonicalize_username(std::string_view value) {
    std::string out;
    percent_encode(out, to_valid_utf8(value), EncodeSet::kUserinfo);
    return out;
}

std::string canonicalize_password(std::string_view value) { return canonicalize_username(value); }

std::string canonicalize_hostname(std::string_view value) {
    if (value.empty()) return {};
    UrlRecord url = dummy_url();
    parse_or_throw(value, url, ParserState::kHostname);
    return url.host.value_or("");
}

// Does not check that the address is complete: "[2001:DB8:" gives "[2001:db8:". A dot is refused,
// so an address with a dotted IPv4 tail throws.
std::string canonicalize_ipv6_hostname(std::string_view value) {
    std::string out;
    for (char c : value) {
        if (!is_ascii_hex_digit(c) && c != '[' && c != ']' && c != ':') {
            throw PatternError("invalid IPv6 hostname in pattern");
        }
        out += ascii_lower(c);
    }
    return out;
}

std::string canonicalize_port(std::string_view value, std::optional<std::string_view> protocol) {
    if (value.empty()) return {};
    UrlRecord url = dummy_url();
    // An empty scheme has no default port, so "443" is kept; with "https" the parser drops it and
    // the result is empty. Going through a number also turns "08080" into "8080".
    url.scheme = std::string(protocol.value_or(""));
    parse_or_throw(value, url, ParserState::kPort);
    return url.port ? std::to_string(*url.port) : std::string();
}

std::string canonicalize_pathname(std::string_view value) {
    if (value.empty()) return {};
    const bool leading_slash = value.front() == '/';
    // "/-" keeps the parser from adding its own slash or folding a leading dot.
    const std::string modified = (leading_slash ? "" : "/-") + std::string(value);
    UrlRecord url = dummy_url();
    // Without this the dummy's own "/" would still be in the record when the parser adds the
    // value's segments.
    url.path.clear();
    parse_or_throw(modified, url, ParserState::kPathStart);
    std::string result = serialize_path(url);
    // Removes exactly the "/-" added above: "a b" is parsed as "/-a b", serialised as "/-a%20b"
    // and returned as "a%20b".
    if (!leading_slash) result.erase(0, 2);
    return result;
}

std::string canonicalize_opaque_pathname(std::string_view value) {
    if (value.empty()) return {};
    UrlRecord url = dummy_url();
    url.path.clear();
    // Swaps the dummy's hierarchical path for an empty opaque one, which the parser then extends.
    url.opaque_path = std::string();
    parse_or_throw(value, url, ParserState::kOpaquePath);
    return serialize_path(url);
}

std::string canonicalize_search(std::string_view value) {
    if (value.empty()) return {};
    UrlRecord url = dummy_url();
    // The query has to be present before parsing, since this state continues an existing one and
    // the result is dereferenced below.
    url.query = std::string();
    parse_or_throw(value, url, ParserState::kQuery);
    return *url.query;
}

std::string canonicalize_hash(std::string_view value) {
    if (value.empty()) return {};
    UrlRecord url = dummy_url();
    // Made present first for the same reason as the query.
    url.fragment = std::string();
    parse_or_throw(value, url, ParserState::kFragment);
    return *url.fragment;
}

}  // namespace weburl::detail
