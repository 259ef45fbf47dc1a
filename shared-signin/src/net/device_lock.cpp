#include "shared-signin/src/net/device_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "shared-signin/src/net/signin_dir.h"
#include "shared-signin/src/net/unique_fd.h"

namespace shared_signin {
namespace {

constexpr auto kRetryInterval = std::chrono::milliseconds(40);
constexpr time_t kStaleSeconds = 20;

Unexpected<LockFailure> io_failure(std::string text) {
  return unexpected(LockFailure{LockFailure::Kind::io, std::move(text)});
}

std::string error_text(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

bool is_directory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder that holds `path`, or "" when there is none to create.
std::string parent_of(const std::string& path) {
  const auto last = path.find_last_not_of('/');
  if (last == std::string::npos) return "";
  const auto slash = path.rfind('/', last);
  if (slash == std::string::npos || slash == 0) return "";
  return path.substr(0, slash);
}

// mkdir -p with mode 0777 before the umask; an existing directory is fine. 0 or errno.
int create_folders(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return 0;
  int error = errno;
  if (const auto parent = parent_of(path); error == ENOENT && !parent.empty()) {
    if (const int parent_error = create_folders(parent); parent_error != 0) return parent_error;
    if (::mkdir(path.c_str(), 0777) == 0) return 0;
    error = errno;
  }
  return is_directory(path) ? 0 : error;
}

// Whether the file at `path` was last modified more than 20 s ago by the wall clock.
// A time that cannot be read, or lies in the future, is not stale.
bool is_stale(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const timespec& modified = info.st_mtim;
  if (modified.tv_sec < now.tv_sec - kStaleSeconds - 1) return true;
  auto seconds = now.tv_sec - modified.tv_sec;
  auto nanos = now.tv_nsec - modified.tv_nsec;
  if (nanos < 0) --seconds, nanos += 1'000'000'000;
  return seconds > kStaleSeconds || (seconds == kStaleSeconds && nanos > 0);
}

void write_pid(int fd) {
  const std::string line = std::to_string(::getpid()) + "\n";
  // A short or failed write leaves the lock held all the same; nobody reads the content.
  [[maybe_unused]] const auto written = ::write(fd, line.data(), line.size());
}

}  // namespace

DeviceLock::DeviceLock(DeviceLock&& other) noexcept
    : path_(std::move(other.path_)), armed_(std::exchange(other.armed_, false)) {}

DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept {
  if (this != &other) {
    device_lock_release(*this);
    path_ = std::move(other.path_);
    armed_ = std::exchange(other.armed_, false);
  }
  return *this;
}

DeviceLock::~DeviceLock() { device_lock_release(*this); }

void device_lock_release(DeviceLock& lock) noexcept {
  if (!lock.armed_) return;
  ::unlink(lock.path_.c_str());
  lock.armed_ = false;
}

Expected<DeviceLock, LockFailure> acquire_device_lock(const std::string& folder, std::chrono::nanoseconds timeout) {
  if (const int error = create_folders(folder); error != 0) {
    return io_failure(error_text("cannot create the sign-in folder", error));
  }
  // Check the owner before the mode change, so that a folder of another user (or a link to
  // one) is left exactly as it is.
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return io_failure(error_text("cannot read the sign-in folder", errno));
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
    return io_failure("the sign-in folder is not a directory of this user");
  }
  ::chmod(folder.c_str(), 0700);  // a failure here alone is not fatal

  const std::string lock_path = join_path(folder, "device.lock");
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const UniqueFd fd(::open(lock_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.valid()) {
      write_pid(fd.get());
      return DeviceLock(lock_path);
    }
    if (errno != EEXIST) return io_failure(error_text("cannot create the lock file", errno));
    // A holder that ended without releasing leaves a stale file; take over at once.
    if (is_stale(lock_path) && ::unlink(lock_path.c_str()) == 0) continue;

    if (std::chrono::steady_clock::now() - start >= timeout) {
      return unexpected(LockFailure{LockFailure::Kind::busy, "the device lock is held by another process"});
    }
    std::this_thread::sleep_for(kRetryInterval);
  }
}

}  // namespace shared_signin
