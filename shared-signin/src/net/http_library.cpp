#include "shared-signin/src/net/http_library.h"

#include <curl/curl.h>

#include <cstdio>
#include <string_view>

namespace shared_signin {
namespace {

// The libcurl at run time may be older than the headers; the build names the oldest that
// has every option the client sets (cmake/dependencies.cmake).
constexpr unsigned kOldestVersion = ORVEK_LIBCURL_MIN_VERSION_NUM;
static_assert(LIBCURL_VERSION_NUM >= kOldestVersion);

bool speaks_https(const curl_version_info_data& info) {
  if ((info.features & CURL_VERSION_SSL) == 0 || info.protocols == nullptr) return false;
  for (const char* const* protocol = info.protocols; *protocol != nullptr; ++protocol) {
    if (std::string_view(*protocol) == "https") return true;
  }
  return false;
}

std::string version_text(unsigned number) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u", (number >> 16) & 0xff, (number >> 8) & 0xff, number & 0xff);
  return text;
}

// curl_global_init comes first: libcurl allows no other call of its own before it.
Expected<Success, std::string> set_up() {
  if (const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT); result != CURLE_OK) {
    return unexpected(std::string("libcurl could not be set up: ") + curl_easy_strerror(result));
  }
  const curl_version_info_data& info = *curl_version_info(CURLVERSION_NOW);
  if (info.version_num < kOldestVersion) {
    return unexpected("libcurl " + version_text(info.version_num) + " is older than " + version_text(kOldestVersion));
  }
  if (!speaks_https(info)) return unexpected(std::string("libcurl was built without https"));
  // Known only once it is set up; such a libcurl is refused before any handle is made.
  if ((info.features & CURL_VERSION_THREADSAFE) == 0)
    return unexpected(std::string("libcurl's set-up is not safe beside other threads"));
  return Success{};
}

}  // namespace

const Expected<Success, std::string>& http_library() {
  static const Expected<Success, std::string> result = set_up();  // once, on whichever thread asks first
  return result;
}

}  // namespace shared_signin
