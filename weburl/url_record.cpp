#include "weburl/url_record.h"

namespace weburl::detail {
namespace {

struct SchemePort {
    std::string_view scheme;
    std::optional<std::uint16_t> port;
};
constexpr SchemePort kSpecialSchemes[] = {
    {"ftp", 21}, {"file", std::nullopt}, {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443},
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

std::optional<std::uint16_t> default_port(std::string_view scheme) {
    for (const auto& s : kSpecialSchemes) {
        if (s.scheme == scheme) return s.port;
    }
    return std::nullopt;
}

bool UrlRecord::is_special() const { return is_special_scheme(scheme); }

std::string serialize_path(const UrlRecord& url) {
    if (url.opaque_path) return *url.opaque_path;
    std::string out;
    for (const auto& segment : url.path) {
        out += '/';
        out += segment;
    }
    return out;
}

Url to_url(const UrlRecord& url) {
    Url::Layout layout;
    std::string href;
    std::size_t size = url.scheme.size() + url.username.size() + url.password.size() + 16;
    if (url.host) size += url.host->size();
    if (url.opaque_path) size += url.opaque_path->size();
    for (const auto& segment : url.path) size += segment.size() + 1;
    if (url.query) size += url.query->size();
    if (url.fragment) size += url.fragment->size();
    href.reserve(size);

    href += url.scheme;
    layout.scheme_end = href.size();
    href += ':';
    layout.username_begin = layout.username_end = layout.password_begin = layout.password_end = href.size();
    if (url.host) {
        href += "//";
        layout.username_begin = href.size();
        if (url.includes_credentials()) {
            href += url.username;
            layout.username_end = href.size();
            if (!url.password.empty()) {
                href += ':';
                layout.password_begin = href.size();
                href += url.password;
                layout.password_end = href.size();
            } else {
                layout.password_begin = layout.password_end = href.size();
            }
            href += '@';
        } else {
            layout.username_end = layout.password_begin = layout.password_end = href.size();
        }
        layout.has_host = true;
        layout.host_begin = href.size();
        href += *url.host;
        layout.host_end = href.size();
        if (url.port) {
            href += ':';
            href += std::to_string(*url.port);
        }
        layout.port = url.port;
    } else {
        layout.host_begin = layout.host_end = href.size();
        // "/." keeps a path that starts with an empty segment from reading as a host.
        if (!url.opaque_path && url.path.size() > 1 && url.path[0].empty()) href += "/.";
    }
    layout.path_begin = href.size();
    if (url.opaque_path) {
        href += *url.opaque_path;
        layout.opaque_path = true;
    } else {
        for (const auto& segment : url.path) {
            href += '/';
            href += segment;
        }
    }
    layout.path_end = href.size();
    if (url.query) {
        href += '?';
        layout.query_begin = href.size();
        href += *url.query;
    }
    if (url.fragment) {
        href += '#';
        layout.fragment_begin = href.size();
        href += *url.fragment;
    }
    return Url(std::move(href), layout);
}

UrlRecord to_record(const Url& url) {
    UrlRecord record;
    record.scheme = std::string(url.scheme());
    record.username = std::string(url.username());
    record.password = std::string(url.password());
    if (url.has_host()) record.host = std::string(url.hostname());
    record.port = url.port();
    const std::string_view path = url.pathname();
    if (url.has_opaque_path()) {
        record.opaque_path = std::string(path);
    } else if (!path.empty()) {
        // A list path serialises as "/" before each segment, and no segment holds "/".
        std::size_t start = 1;
        for (std::size_t i = 1; i <= path.size(); ++i) {
            if (i == path.size() || path[i] == '/') {
                record.path.emplace_back(path.substr(start, i - start));
                start = i + 1;
            }
        }
    }
    if (auto q = url.query()) record.query = std::string(*q);
    if (auto f = url.fragment()) record.fragment = std::string(*f);
    return record;
}

}  // namespace weburl::detail
