#include "shared-signin/src/folder/device_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include "shared-signin/src/folder/signin_dir.h"
#include "shared-signin/src/folder/signin_folder.h"

namespace shared_signin {
namespace {

constexpr auto kRetryInterval = std::chrono::milliseconds(40);
constexpr time_t kStaleSeconds = 20;

Unexpected<LockFailure> io_failure(std::string text) {
  return unexpected(LockFailure{LockFailure::Kind::io, std::move(text)});
}

std::string error_text(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

bool is_directory(const std::string& path) {  // following links: mkdir -p's own test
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

constexpr char kLockName[] = "device.lock";

// What stands at the lock path in the folder, itself and not what a link names.
std::optional<struct stat> lock_entry(int folder_fd) {
  struct stat info {};
  if (::fstatat(folder_fd, kLockName, &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return info;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the file was last modified more than 20 s ago by the wall clock. A time in the
// future is not stale.
bool is_stale(const struct stat& info) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const timespec& modified = info.st_mtim;
  if (modified.tv_sec < now.tv_sec - kStaleSeconds - 1) return true;
  auto seconds = now.tv_sec - modified.tv_sec;
  auto nanos = now.tv_nsec - modified.tv_nsec;
  if (nanos < 0) --seconds, nanos += 1'000'000'000;
  return seconds > kStaleSeconds || (seconds == kStaleSeconds && nanos > 0);
}

// Removes the lock path only while it still names the file judged stale, unchanged since:
// another taker may have replaced it meanwhile, or its holder refreshed it. (Between this
// last look and the removal a tiny window remains; POSIX has no remove-if-still-this-file.)
bool remove_if_still(int folder_fd, const struct stat& judged) {
  const auto now = lock_entry(folder_fd);
  if (!now || !same_file(*now, judged) || now->st_mtim.tv_sec != judged.st_mtim.tv_sec ||
      now->st_mtim.tv_nsec != judged.st_mtim.tv_nsec) {
    return false;
  }
  return ::unlinkat(folder_fd, kLockName, 0) == 0;
}

void write_pid(int fd) {
  const std::string line = std::to_string(::getpid()) + "\n";
  // A short or failed write leaves the lock held all the same; nobody reads the content.
  [[maybe_unused]] const auto written = ::write(fd, line.data(), line.size());
}

}  // namespace

DeviceLock::DeviceLock(std::string path, UniqueFd folder, UniqueFd file)
    : path_(std::move(path)), folder_(std::move(folder)), file_(std::move(file)), armed_(true) {}

DeviceLock::DeviceLock(DeviceLock&& other) noexcept
    : path_(std::move(other.path_)),
      folder_(std::move(other.folder_)),
      file_(std::move(other.file_)),
      armed_(std::exchange(other.armed_, false)) {}

DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept {
  if (this != &other) {
    device_lock_release(*this);
    path_ = std::move(other.path_);
    folder_ = std::move(other.folder_);
    file_ = std::move(other.file_);
    armed_ = std::exchange(other.armed_, false);
  }
  return *this;
}

DeviceLock::~DeviceLock() { device_lock_release(*this); }

void device_lock_touch(DeviceLock& lock) noexcept {
  if (lock.armed_) ::futimens(lock.file_.get(), nullptr);  // a failure leaves the older time
}

void device_lock_release(DeviceLock& lock) noexcept {
  if (!lock.armed_) return;
  // The open file keeps its inode from being reused, so the same identity at the path is
  // this guard's file. (A tiny window between this look and the removal remains.)
  struct stat own {};
  const auto at_path = lock_entry(lock.folder_.get());
  if (at_path && ::fstat(lock.file_.get(), &own) == 0 && same_file(*at_path, own)) {
    ::unlinkat(lock.folder_.get(), kLockName, 0);
  }
  lock.file_.reset();
  lock.folder_.reset();
  lock.armed_ = false;
}

Expected<DeviceLock, LockFailure> acquire_device_lock(const std::string& folder, std::chrono::nanoseconds timeout) {
  if (const int error = create_folders(folder); error != 0) {
    return io_failure(error_text("cannot create the sign-in folder", error));
  }
  // The owner is checked before the mode change, so that a folder of another user (or a
  // link in the folder's place) is left exactly as it is.
  auto opened = open_signin_folder(folder);
  if (!opened) return io_failure(opened.error());
  UniqueFd folder_fd = std::move(opened).value();
  ::fchmod(folder_fd.get(), 0700);  // a failure here alone is not fatal

  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    UniqueFd fd(::openat(folder_fd.get(), kLockName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.valid()) {
      write_pid(fd.get());
      return DeviceLock(join_path(folder, kLockName), std::move(folder_fd), std::move(fd));
    }
    if (errno != EEXIST) return io_failure(error_text("cannot create the lock file", errno));
    // A holder that ended without releasing leaves a stale file; take over at once.
    if (const auto existing = lock_entry(folder_fd.get());
        existing && is_stale(*existing) && remove_if_still(folder_fd.get(), *existing)) {
      continue;
    }

    if (std::chrono::steady_clock::now() - start >= timeout) {
      return unexpected(LockFailure{LockFailure::Kind::busy, "the device lock is held by another process"});
    }
    std::this_thread::sleep_for(kRetryInterval);
  }
}

}  // namespace shared_signin
