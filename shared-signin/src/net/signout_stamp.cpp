/*
 * Reads the time of a sign-out from a small text file in a folder that the effective user owns,
 * and parses it strictly. Every failure, from a foreign folder to a stray character, comes out as
 * 0, so a caller cannot tell a stored 0 from no stamp.
 */
#include "shared-signin/src/net/signout_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>

#include "shared-signin/src/net/signin_dir.h"
#include "shared-signin/src/net/unique_fd.h"
#include "shared-signin/src/text/utf8.h"

namespace shared_signin {
namespace {

bool is_own_directory(const std::string& folder) {
  struct stat info {};
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

// Reads until end of file, since one read may return less than was asked for; an error midway
// discards what was already read.
std::optional<std::string> read_whole_file(const std::string& path) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  std::string content;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) return content;
    content.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

std::int64_t parse_stamp(std::string_view content) {
  if (!is_valid_utf8(content)) return 0;
  std::string_view number = trim_unicode_space(content);
  const bool negative = !number.empty() && number.front() == '-';
  // One sign at most is taken off: " +42 " gives 42, while "+-5" fails the digit check and gives
  // 0.
  if (!number.empty() && (number.front() == '+' || negative)) number.remove_prefix(1);
  if (number.empty()) return 0;
  for (const char c : number) {
    if (c < '0' || c > '9') return 0;
  }
  // Parse with the sign in place so that the most negative value fits.
  const std::string signed_text = negative ? "-" + std::string(number) : std::string(number);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), value);
  // Overflow ends here: 9223372036854775808 gives 0, though the same digits after a minus sign
  // fit.
  if (error != std::errc() || end != signed_text.data() + signed_text.size()) return 0;
  return value;
}

std::int64_t read_signed_out_at(const std::string& folder) {
  if (!is_own_directory(folder)) return 0;
  const auto content = read_whole_file(join_path(folder, "signed-out-at"));
  return content ? parse_stamp(*content) : 0;
}

}  // namespace shared_signin
