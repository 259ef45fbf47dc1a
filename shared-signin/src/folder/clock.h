#pragma once

#include <chrono>
#include <cstdint>

namespace shared_signin {

// Milliseconds since 1970-01-01 00:00 UTC, rounded down; 0 for a time before then.
std::int64_t millis_since_epoch(std::chrono::system_clock::time_point when);

// The wall clock as millis_since_epoch.
std::int64_t now_millis();

}  // namespace shared_signin
