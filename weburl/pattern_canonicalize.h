// The URL Pattern Standard's encoding callbacks: each canonicalises one piece of a
// component through the URL parser, or throws PatternError.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace weburl::detail {

std::string canonicalize_protocol(std::string_view value);
std::string canonicalize_username(std::string_view value);
std::string canonicalize_password(std::string_view value);
std::string canonicalize_hostname(std::string_view value);
std::string canonicalize_ipv6_hostname(std::string_view value);
std::string canonicalize_port(std::string_view value, std::optional<std::string_view> protocol = std::nullopt);
std::string canonicalize_pathname(std::string_view value);
std::string canonicalize_opaque_pathname(std::string_view value);
std::string canonicalize_search(std::string_view value);
std::string canonicalize_hash(std::string_view value);

}  // namespace weburl::detail
