/*
 * Converts between a record and a Url, which keeps one href string plus offsets into it. to_url
 * measures the exact length, then writes the parts left to right through HrefWriter and notes an
 * offset at each boundary, so the measuring and writing passes must agree on every separator.
 * to_record goes the other way, through the accessors of Url.
 */
#include "weburl/url_record.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

namespace weburl::detail {
namespace {

struct SchemePort {
    std::string_view scheme;
    std::optional<std::uint16_t> port;
};
// is_special_scheme spells out the same six names, so a scheme added here must be added there too.
constexpr SchemePort kSpecialSchemes[] = {
    {"ftp", 21}, {"file", std::nullopt}, {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443},
};

// Writes into a string sized up front, so that no append has to check the capacity.
class HrefWriter {
public:
    explicit HrefWriter(std::string& out) : out_(out) {}
    void put(std::string_view text) {
        // Nothing checks the bounds here: the string must already be long enough for all the
        // parts.
        std::copy(text.begin(), text.end(), out_.begin() + static_cast<std::ptrdiff_t>(at_));
        at_ += text.size();
    }
    void put(char c) { out_[at_++] = c; }
    std::size_t at() const { return at_; }

private:
    std::string& out_;
    std::size_t at_ = 0;
};

}  // namespace

// Asked at nearly every code point the parser reads, so it switches on the length.
bool is_special_scheme(std::string_view scheme) {
    switch (scheme.size()) {
        case 2: return scheme == "ws";
        case 3: return scheme == "ftp" || scheme == "wss";
        case 4: return scheme == "http" || scheme == "file";
        case 5: return scheme == "https";
        default: return false;
    }
}

// An unknown scheme and "file" both give nullopt, so the result alone cannot tell them apart.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
    for (const auto& s : kSpecialSchemes) {
        if (s.scheme == scheme) return s.port;
    }
    return std::nullopt;
}

bool UrlRecord::is_special() const { return is_special_scheme(scheme); }

std::string_view UrlRecord::first_path_segment() const {
    if (path.empty()) return {};
    // The search starts at 1 to skip the leading slash: "/a/b" gives end 2 and the segment "a",
    // while "/" finds no other slash and gives an empty view. The view points into path, so it
    // must not be used after path changes.
    const std::size_t end = path.find('/', 1);
    return std::string_view(path).substr(1, end == std::string::npos ? std::string::npos : end - 1);
}

std::string serialize_path(const UrlRecord& url) { return url.opaque_path ? *url.opaque_path : url.path; }

Url to_url(const UrlRecord& url) {
    // The largest port, 65535, has five digits, so to_chars cannot run out of room.
    char port_digits[8];
    std::size_t port_length = 0;
    if (url.host && url.port) {
        port_length = static_cast<std::size_t>(
            std::to_chars(port_digits, port_digits + sizeof port_digits, *url.port).ptr - port_digits);
    }
    const bool credentials = url.host && url.includes_credentials();
    // "/." keeps a path that starts with an empty segment from reading as a host.
    const bool path_guard = !url.host && !url.opaque_path && url.path.starts_with("//");
    const std::string_view path = url.opaque_path ? std::string_view(*url.opaque_path) : std::string_view(url.path);

    std::size_t size = url.scheme.size() + 1 + path.size();
    if (url.host) {
        size += 2 + url.host->size();
        if (credentials) size += url.username.size() + 1 + (url.password.empty() ? 0 : url.password.size() + 1);
        if (url.port) size += 1 + port_length;
    }
    if (path_guard) size += 2;
    if (url.query) size += 1 + url.query->size();
    if (url.fragment) size += 1 + url.fragment->size();

    std::string href(size, '\0');
    HrefWriter out(href);
    Url::Layout layout;
    out.put(url.scheme);
    layout.scheme_end = out.at();
    out.put(':');
    if (url.host) out.put("//");
    layout.username_begin = layout.username_end = layout.password_begin = layout.password_end = out.at();
    if (url.host) {
        if (credentials) {
            out.put(url.username);
            layout.username_end = layout.password_begin = layout.password_end = out.at();
            // A username alone is written as "u@" with no colon, matching the sum above; the
            // password range then stays empty at the username's end.
            if (!url.password.empty()) {
                out.put(':');
                layout.password_begin = out.at();
                out.put(url.password);
                layout.password_end = out.at();
            }
            out.put('@');
        }
        layout.has_host = true;
        layout.host_begin = out.at();
        out.put(*url.host);
        layout.host_end = out.at();
        if (url.port) {
            out.put(':');
            out.put(std::string_view(port_digits, port_length));
        }
        layout.port = url.port;
    } else {
        layout.host_begin = layout.host_end = out.at();
        if (path_guard) out.put("/.");
    }
    // Taken after the guard, so "/." is in the href but not in the path: path "//a" under scheme
    // "x" gives "x:/.//a".
    layout.path_begin = out.at();
    out.put(path);
    layout.opaque_path = url.opaque_path.has_value();
    layout.path_end = out.at();
    // A query that is present but empty still writes its "?", which keeps it distinct from no
    // query.
    if (url.query) {
        out.put('?');
        layout.query_begin = out.at();
        out.put(*url.query);
    }
    if (url.fragment) {
        out.put('#');
        layout.fragment_begin = out.at();
        out.put(*url.fragment);
    }
    return Url(std::move(href), layout);
}

UrlRecord to_record(const Url& url) {
    UrlRecord record;
    record.scheme = std::string(url.scheme());
    record.username = std::string(url.username());
    record.password = std::string(url.password());
    // The test keeps an empty host, held as "", distinct from no host.
    if (url.has_host()) record.host = std::string(url.hostname());
    record.port = url.port();
    if (url.has_opaque_path()) {
        record.opaque_path = std::string(url.pathname());
    } else {
        record.path = std::string(url.pathname());
    }
    if (auto q = url.query()) record.query = std::string(*q);
    if (auto f = url.fragment()) record.fragment = std::string(*f);
    return record;
}

}  // namespace weburl::detail
