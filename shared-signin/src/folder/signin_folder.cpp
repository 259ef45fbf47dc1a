#include "shared-signin/src/folder/signin_folder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace shared_signin {

Expected<UniqueFd, std::string> open_signin_folder(const std::string& folder) {
  // A trailing slash would make the kernel follow a link in the folder's place.
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) {
    if (errno == ELOOP || errno == ENOTDIR) return unexpected(std::string("the sign-in folder is not a directory"));
    return unexpected(std::string("cannot open the sign-in folder: ") + std::strerror(errno));
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    return unexpected(std::string("cannot read the sign-in folder: ") + std::strerror(errno));
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
    return unexpected(std::string("the sign-in folder is not a directory of this user"));
  }
  return fd;
}

UniqueFd open_regular_file_at(int folder_fd, const char* name, int flags, mode_t mode) {
  UniqueFd fd(::openat(folder_fd, name, flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
  struct stat info {};
  if (fd.valid() && (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))) fd.reset();
  return fd;
}

}  // namespace shared_signin
