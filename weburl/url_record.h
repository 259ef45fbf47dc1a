// The URL record of the URL Standard, as the parser builds it, and its serialiser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "weburl/url.h"

namespace weburl::detail {

struct UrlRecord {
    std::string scheme;
    std::string username;
    std::string password;
    std::optional<std::string> host;  // serialised; "" is the empty host
    std::optional<std::uint16_t> port;
    // A list path kept serialised: "/" before each segment, so "" has no segment and
    // "/" one empty segment. Building the href then needs no join.
    std::string path;
    std::optional<std::string> opaque_path;  // set instead of `path` for opaque paths
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    bool is_special() const;
    bool includes_credentials() const { return !username.empty() || !password.empty(); }

    bool path_is_empty() const { return path.empty(); }
    bool path_has_one_segment() const { return !path.empty() && path.find('/', 1) == std::string::npos; }
    std::string_view first_path_segment() const;
    // The list path's "remove the last item".
    void pop_path_segment() { path.resize(path.rfind('/')); }
};

bool is_special_scheme(std::string_view scheme);
std::optional<std::uint16_t> default_port(std::string_view scheme);

// The URL path serialiser: the opaque path, or "/" before each segment.
std::string serialize_path(const UrlRecord& url);

// The href serialiser, with the offsets of every component.
Url to_url(const UrlRecord& url);

// The record of an already parsed URL (used as a base).
UrlRecord to_record(const Url& url);

}  // namespace weburl::detail
