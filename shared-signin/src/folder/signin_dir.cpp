#include "shared-signin/src/folder/signin_dir.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "shared-signin/src/text/utf8.h"

namespace shared_signin {
namespace {

// The value of an environment variable that is set and not empty.
const char* non_empty_env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// 64-bit FNV-1a of HOME's bytes, kept to its low 32 bits. An unset or non-UTF-8 HOME
// hashes no bytes.
std::uint32_t home_hash() {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  const char* home = std::getenv("HOME");
  if (home != nullptr && is_valid_utf8(home)) {
    for (const char* at = home; *at != '\0'; ++at) {
      hash ^= static_cast<unsigned char>(*at);
      hash *= 0x100000001b3ULL;
    }
  }
  return static_cast<std::uint32_t>(hash);
}

}  // namespace

std::string join_path(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);  // a relative name, as a path join gives
  std::string path(folder);
  if (path.empty() || path.back() != '/') path.push_back('/');
  path += name;
  return path;
}

std::string signin_dir() {
  if (const char* own = non_empty_env("ORVEK_SIGNIN_DIR")) return own;

  // TMPDIR counts when set, even when empty, as for the maker's other programs: the folder
  // is then the bare name, in the working directory.
  const char* base = non_empty_env("XDG_RUNTIME_DIR");
  if (base == nullptr) base = std::getenv("TMPDIR");
  if (base == nullptr) base = "/tmp";

  char name[sizeof "orvek-signin-" + 8];
  std::snprintf(name, sizeof name, "orvek-signin-%08x", static_cast<unsigned>(home_hash()));
  return join_path(base, name);
}

}  // namespace shared_signin
