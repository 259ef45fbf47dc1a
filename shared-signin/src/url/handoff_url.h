#pragma once

#include <string>
#include <string_view>

namespace shared_signin {

// Percent-encodes every byte except RFC 3986's unreserved ones (letters, digits, "-._~"),
// with upper-case hexadecimal digits.
std::string pct_encode(std::string_view text);

// Reduces an address or path to a path on the sign-in service's own origin: no scheme,
// no host, exactly one leading "/" in place of the whole leading run of slashes,
// backslashes, tabs and line breaks (which a URL parser would read as "//" and a host);
// the rest is kept byte for byte.
std::string normalize_next(std::string_view address_or_path);

// The browser hand-off address that turns `ticket` into a signed-in page showing `next_path`.
std::string session_url(std::string_view ticket, std::string_view next_path);

}  // namespace shared_signin
