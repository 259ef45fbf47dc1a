#include "shared-signin/src/folder/signout_stamp.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>

#include "shared-signin/src/base/unique_fd.h"
#include "shared-signin/src/folder/signin_folder.h"
#include "shared-signin/src/text/utf8.h"

namespace shared_signin {
namespace {

// A stamp is one decimal number between a little white space; anything longer is not one.
constexpr std::size_t kLongestStamp = 64;

// The stamp file's content, or nullopt when it is not a short regular file.
std::optional<std::string> read_stamp_file(int folder_fd) {
  const UniqueFd fd = open_regular_file_at(folder_fd, "signed-out-at", O_RDONLY);
  if (!fd.valid()) return std::nullopt;
  std::string content;
  char buffer[kLongestStamp + 1];
  while (content.size() <= kLongestStamp) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer - content.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) return content;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  return std::nullopt;
}

}  // namespace

std::int64_t parse_stamp(std::string_view content) {
  if (!is_valid_utf8(content)) return 0;
  std::string_view number = trim_unicode_space(content);
  const bool negative = !number.empty() && number.front() == '-';
  if (!number.empty() && (number.front() == '+' || negative)) number.remove_prefix(1);
  if (number.empty()) return 0;
  for (const char c : number) {
    if (c < '0' || c > '9') return 0;
  }
  // Parse with the sign in place so that the most negative value fits.
  const std::string signed_text = negative ? "-" + std::string(number) : std::string(number);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), value);
  if (error != std::errc() || end != signed_text.data() + signed_text.size()) return 0;
  return value;
}

std::int64_t read_signed_out_at(const std::string& folder) {
  const auto folder_fd = open_signin_folder(folder);
  if (!folder_fd) return 0;
  const auto content = read_stamp_file(folder_fd->get());
  return content ? parse_stamp(*content) : 0;
}

}  // namespace shared_signin
