/*
 * Compiles URL patterns into literal pieces per component and tests parsed URLs against them. A
 * constructor string is first split into component texts and then takes the same path as the
 * per-component form: process_init fills and normalises the slots, then each text is parsed,
 * canonicalised and stored both as pieces for matching and as text for reporting. The protocol has
 * to be compiled before the pathname, because its pieces decide which path rules apply.
 * PatternError stays inside the compile functions, which turn it into an empty result.
 */
#include "weburl/pattern.h"

#include "weburl/pattern_canonicalize.h"
#include "weburl/pattern_compile.h"
#include "weburl/pattern_constructor_string.h"
#include "weburl/pattern_error.h"
#include "weburl/pattern_parser.h"
#include "weburl/url_record.h"
#include "weburl/utf8.h"

namespace weburl {
namespace {

using detail::PatternInit;

// Looks at the first two bytes only, so "[::1]", "{[::1]}" and an escaped "\[" all count. A single
// "[" does not.
bool hostname_is_ipv6_pattern(std::string_view hostname) {
    if (hostname.size() < 2) return false;
    return hostname[0] == '[' || ((hostname[0] == '{' || hostname[0] == '\\') && hostname[1] == '[');
}

// "Process a URLPatternInit" for a pattern without a base URL: only the delimiters
// that the dictionary form allows are stripped.
PatternInit process_init(PatternInit init) {
    // At most one delimiter goes from each: "https:" becomes "https". This runs before the gaps
    // are filled, and a text of just "?" becomes empty but stays present, so it is not widened to
    // "*" below.
    if (auto& p = init[UrlPattern::kProtocol]; p && !p->empty() && p->back() == ':') p->pop_back();
    if (auto& s = init[UrlPattern::kSearch]; s && !s->empty() && s->front() == '?') s->erase(0, 1);
    if (auto& h = init[UrlPattern::kHash]; h && !h->empty() && h->front() == '#') h->erase(0, 1);
    // After this loop every slot holds a value, which the dereferences below and in compile rely
    // on. An empty text stays empty and matches only an empty component, while an absent one
    // matches anything.
    for (auto& component : init) {
        if (!component) {
            component = "*";
        } else {
            component = detail::to_valid_utf8(*component);
        }
    }
    const std::string& protocol = *init[UrlPattern::kProtocol];
    // A parsed URL does not keep its scheme's default port, so "https" with port "443" has to
    // become an empty port to match. The comparison is textual and needs a literal scheme; a
    // protocol such as "http*" leaves the port as written.
    if (detail::is_special_scheme(protocol)) {
        const auto port = detail::default_port(protocol);
        if (port && *init[UrlPattern::kPort] == std::to_string(*port)) init[UrlPattern::kPort] = "";
    }
    return init;
}

// An absent port, query or fragment reads as empty text, so a pattern cannot tell a missing query
// from an empty one.
std::string component_text(const Url& url, UrlPattern::Component which) {
    switch (which) {
        case UrlPattern::kProtocol: return std::string(url.scheme());
        case UrlPattern::kUsername: return std::string(url.username());
        case UrlPattern::kPassword: return std::string(url.password());
        case UrlPattern::kHostname: return std::string(url.hostname());
        case UrlPattern::kPort: return url.port() ? std::to_string(*url.port()) : std::string();
        case UrlPattern::kPathname: return std::string(url.pathname());
        case UrlPattern::kSearch: return std::string(url.query().value_or(""));
        case UrlPattern::kHash: return std::string(url.fragment().value_or(""));
        case UrlPattern::kCount: break;
    }
    return {};
}

}  // namespace

// `error` may be null and is written only on failure. A component that throws discards the whole
// pattern, so callers never get a half-filled one.
std::optional<UrlPattern> UrlPattern::compile(const std::array<std::optional<std::string>, kCount>& init,
                                              std::string* error) {
    try {
        const PatternInit processed = process_init(init);
        UrlPattern pattern;
        // One parse feeds both results, so the reported text and the matched pieces cannot drift
        // apart. literal_pieces throws here for syntax that does not compile.
        auto compile_component = [&](Component which, const detail::PatternOptions& options,
                                     const detail::EncodingCallback& encode) {
            const auto parts = detail::parse_pattern_string(*processed[which], options, encode);
            pattern.pieces_[which] = detail::literal_pieces(parts);
            pattern.parts_[which] = detail::generate_pattern_string(parts, options);
        };
        const auto defaults = detail::default_options();
        compile_component(kProtocol, defaults, detail::canonicalize_protocol);
        compile_component(kUsername, defaults, detail::canonicalize_username);
        compile_component(kPassword, defaults, detail::canonicalize_password);
        // A bracketed host gets a check of its characters only, since a wildcard can leave an
        // incomplete address such as "[2001:" as the literal to encode.
        compile_component(kHostname, detail::hostname_options(),
                          hostname_is_ipv6_pattern(*processed[kHostname]) ? detail::canonicalize_ipv6_hostname
                                                                          : detail::canonicalize_hostname);
        // The lambda supplies the defaulted second parameter, which a callback taking one argument
        // cannot. No protocol is passed because process_init has already dealt with default ports.
        compile_component(kPort, defaults, [](std::string_view v) { return detail::canonicalize_port(v); });
        bool special = false;
        // One possible special scheme is enough: "http*" and "*" both choose the hierarchical path
        // rules, while "data" gets the opaque ones.
        for (std::string_view scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
            special = special || detail::match_pieces(pattern.pieces_[kProtocol], scheme);
        }
        if (special) {
            compile_component(kPathname, detail::pathname_options(), detail::canonicalize_pathname);
        } else {
            compile_component(kPathname, defaults, detail::canonicalize_opaque_pathname);
        }
        compile_component(kSearch, defaults, detail::canonicalize_search);
        compile_component(kHash, defaults, detail::canonicalize_hash);
        return pattern;
    } catch (const detail::PatternError& e) {
        if (error != nullptr) *error = e.what();
        return std::nullopt;
    }
}

std::optional<UrlPattern> UrlPattern::compile(std::string_view constructor_string, std::string* error) {
    PatternInit init;
    try {
        init = detail::parse_constructor_string(detail::to_valid_utf8(constructor_string));
    } catch (const detail::PatternError& e) {
        if (error != nullptr) *error = e.what();
        return std::nullopt;
    }
    if (!init[kProtocol]) {
        // Without a base URL a pattern must name its protocol.
        if (error != nullptr) *error = "relative URL pattern without a base URL";
        return std::nullopt;
    }
    return compile(init, error);
}

// Components of a parsed URL never hold line terminators (tabs and newlines are
// removed, other controls percent-encoded), so "*" may match any run of bytes.
bool UrlPattern::matches(const Url& url) const {
    // match_pieces needs at least one piece per component, which compile guarantees. The temporary
    // text lives until the call returns, so passing it as a view is fine.
    for (int which = 0; which < kCount; ++which) {
        const auto component = static_cast<Component>(which);
        if (!detail::match_pieces(pieces_[which], component_text(url, component))) return false;
    }
    return true;
}

}  // namespace weburl
