#pragma once

// The device lock: the file "device.lock" in the shared sign-in folder, created exclusively
// by its taker. It serialises every change of the shared record and of the sign-out stamp
// across the maker's programs; a lock file more than 20 s old is stale.

#include <sys/types.h>

#include <chrono>
#include <string>

#include "shared-signin/src/base/expected.h"
#include "shared-signin/src/base/unique_fd.h"

namespace shared_signin {

struct LockFailure {
  enum class Kind {
    busy,  // the time-out ran out while another holder kept the lock
    io,    // the folder or the lock file could not be used; `text` says why
  };
  Kind kind;
  std::string text;
};

// A held device lock. Releasing it (device_lock_release, or the end of its scope) removes
// the lock file once, and only while the path still names the file this guard created: a
// holder kept past the stale age may have lost the lock to another process, whose file
// stays. A moved-from or released guard does nothing.
class DeviceLock {
 public:
  DeviceLock(DeviceLock&& other) noexcept;
  DeviceLock& operator=(DeviceLock&& other) noexcept;
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;
  ~DeviceLock();

  const std::string& path() const noexcept { return path_; }
  bool armed() const noexcept { return armed_; }

 private:
  DeviceLock(std::string path, UniqueFd folder, UniqueFd file);
  friend Expected<DeviceLock, LockFailure> acquire_device_lock(const std::string&, std::chrono::nanoseconds);
  friend void device_lock_touch(DeviceLock& lock) noexcept;
  friend void device_lock_release(DeviceLock& lock) noexcept;

  std::string path_;
  UniqueFd folder_;  // the folder as it was checked; the lock file is reached through it
  UniqueFd file_;    // the lock file made by this guard, kept open so its identity stays its own
  bool armed_;
};

// Creates the folder (mode 0700) when missing, refuses a folder that is not a directory
// of this user or is a symbolic link, then tries every 40 ms until the lock is taken or
// `timeout` has passed. At least one attempt is made. Blocks for up to about `timeout` plus 40 ms.
Expected<DeviceLock, LockFailure> acquire_device_lock(const std::string& folder, std::chrono::nanoseconds timeout);

// Sets the guard's own lock file's modification time to now, so that nobody judges it
// stale while its holder works: a holder calls it before each step that can take long.
// Only the guard's own file is touched, never one that another process put at the path.
void device_lock_touch(DeviceLock& lock) noexcept;

// Removes the lock file of an armed guard while the path still names it (a failure is
// ignored: the file turns stale) and disarms it.
void device_lock_release(DeviceLock& lock) noexcept;

}  // namespace shared_signin
