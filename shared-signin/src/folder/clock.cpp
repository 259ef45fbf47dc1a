/*
 * Turns wall-clock times into whole milliseconds, with times before the epoch clamped to zero.
 */
#include "shared-signin/src/folder/clock.h"

namespace shared_signin {

std::int64_t millis_since_epoch(std::chrono::system_clock::time_point when) {
  const auto since_epoch = when.time_since_epoch();
  if (since_epoch < std::chrono::system_clock::duration::zero()) return 0;
  // The cast truncates toward zero: 1.9 ms gives 1.
  return std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
}

std::int64_t now_millis() { return millis_since_epoch(std::chrono::system_clock::now()); }

}  // namespace shared_signin
