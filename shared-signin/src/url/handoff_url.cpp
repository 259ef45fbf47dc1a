#include "shared-signin/src/url/handoff_url.h"

#include "shared-signin/src/net/signin_origin.h"
#include "shared-signin/src/text/utf8.h"

namespace shared_signin {
namespace {

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string pct_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (is_unreserved(byte)) {
      encoded.push_back(ch);
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[byte >> 4]);
      encoded.push_back(kHex[byte & 0x0F]);
    }
  }
  return encoded;
}

std::string normalize_next(std::string_view address_or_path) {
  std::string_view rest = trim_unicode_space(address_or_path);
  if (const auto separator = rest.find("://"); separator != std::string_view::npos) {
    rest.remove_prefix(separator + 3);
  }
  const auto path_start = rest.find_first_of("/?#");
  if (path_start == std::string_view::npos) return "/";
  rest.remove_prefix(path_start);

  // A leading "//" would name another host to the browser, and so would "/\\" or a slash,
  // a tab and a slash: a URL parser reads a backslash as a slash and drops tabs and line
  // breaks. The whole leading run of these becomes the one slash.
  if (rest.front() != '/') return "/" + std::string(rest);
  const auto run_end = rest.find_first_not_of("/\\\t\n\r");
  return "/" + std::string(run_end == std::string_view::npos ? std::string_view() : rest.substr(run_end));
}

std::string session_url(std::string_view ticket, std::string_view next_path) {
  std::string url(signin_origin);
  url += "/api/sso/session?ticket=";
  url += pct_encode(ticket);
  url += "&next=";
  url += pct_encode(next_path);
  return url;
}

}  // namespace shared_signin
