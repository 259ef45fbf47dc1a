#pragma once

// The device lock: the file "device.lock" in the shared sign-in folder, created exclusively
// by its taker. It serialises every change of the shared record and of the sign-out stamp
// across the maker's programs; a lock file more than 20 s old is stale.

#include <chrono>
#include <string>

#include "shared-signin/src/net/expected.h"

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
// the lock file once; a moved-from or released guard does nothing.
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
  explicit DeviceLock(std::string path) : path_(std::move(path)), armed_(true) {}
  friend Expected<DeviceLock, LockFailure> acquire_device_lock(const std::string&, std::chrono::nanoseconds);
  friend void device_lock_release(DeviceLock& lock) noexcept;

  std::string path_;
  bool armed_;
};

// Creates the folder (mode 0700) when missing, refuses a folder that is not a directory
// of this user, then tries every 40 ms until the lock is taken or `timeout` has passed.
// At least one attempt is made. Blocks for up to about `timeout` plus 40 ms.
Expected<DeviceLock, LockFailure> acquire_device_lock(const std::string& folder, std::chrono::nanoseconds timeout);

// Removes the lock file of an armed guard (a failure is ignored: the file turns stale)
// and disarms it.
void device_lock_release(DeviceLock& lock) noexcept;

}  // namespace shared_signin
