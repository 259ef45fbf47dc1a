// WHATWG URL Standard: the basic URL parser, its serialisers and the origin.
//
// This is the one URL parser of the program: every host and origin check reads an
// address the way the web view will load it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace weburl {

class Url {
public:
    // The href serialisation (the whole URL as text).
    const std::string& href() const { return href_; }

    // Scheme without the trailing ':' ("https").
    std::string_view scheme() const;
    std::string_view username() const;
    std::string_view password() const;

    // Serialised host, null for URLs without one ("mailto:x"). An empty host ("file:///")
    // is a host that serialises as "".
    bool has_host() const;
    std::string_view hostname() const;  // "" when there is no host
    std::string host() const;           // hostname, plus ":" and the port when one is set

    // The port, absent when none was given or it was the scheme's default.
    std::optional<std::uint16_t> port() const;

    // The path as it serialises ("/a/b", or the opaque path of "mailto:x").
    std::string_view pathname() const;
    bool has_opaque_path() const;

    // Query and fragment without their leading '?' / '#'; absent when null.
    std::optional<std::string_view> query() const;
    std::optional<std::string_view> fragment() const;
    // The URL API's "search" and "hash": "?q" / "#f", or "" when null or empty.
    std::string_view search() const;
    std::string_view hash() const;

    bool is_special() const;

    // The serialised origin: "scheme://host[:port]", or "null" for an opaque origin.
    std::string origin() const;

    bool operator==(const Url& other) const { return href_ == other.href_; }

    // Components as offsets into href_, filled in by the parser.
    struct Layout {
        std::size_t scheme_end = 0;      // index of ':'
        std::size_t username_begin = 0, username_end = 0;
        std::size_t password_begin = 0, password_end = 0;
        std::size_t host_begin = 0, host_end = 0;
        bool has_host = false;
        std::optional<std::uint16_t> port;
        std::size_t path_begin = 0, path_end = 0;
        bool opaque_path = false;
        std::optional<std::size_t> query_begin;     // index after '?'
        std::optional<std::size_t> fragment_begin;  // index after '#'
    };
    Url(std::string href, Layout layout) : href_(std::move(href)), layout_(layout) {}

private:
    std::string href_;
    Layout layout_;
};

// Parses `input` by the basic URL parser, against `base` when given. Returns nothing
// on failure and, when `error` is given, stores a short description there.
// Any byte string is accepted as input: invalid UTF-8 is read as U+FFFD.
std::optional<Url> parse(std::string_view input, const Url* base = nullptr, std::string* error = nullptr);

// Domain to ASCII by UTS 46 with the URL Standard's settings (beStrict false).
// Returns nothing for a domain that fails.
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace weburl
