// The URL Standard's host parser: domains (through IDNA), IPv4 in all its number
// forms, IPv6, opaque hosts. Hosts are kept in their serialised form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace weburl::detail {

// Parses `input` (valid UTF-8, tab and newlines already removed) and returns the
// serialised host, or nothing on failure. `is_opaque` is true for non-special URLs.
std::optional<std::string> parse_host(std::string_view input, bool is_opaque);

// True for the code points that no host may contain.
bool is_forbidden_host_code_point(char c);

}  // namespace weburl::detail
