// Cost of an uncontended device-lock take and release, and of a sign-out stamp read
// (what the sign-out watcher pays every 1.5 s). Informative only.

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "shared-signin/src/folder/device_lock.h"
#include "shared-signin/src/folder/signout_stamp.h"

namespace {

template <typename Operation>
double nanoseconds_per_operation(int rounds, Operation operation) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) operation();
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / rounds;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/bench-signin-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const std::string folder = pattern;
  std::ofstream(folder + "/signed-out-at") << "1700000000123\n";

  constexpr int kRounds = 20000;
  bool all_taken = true;
  const double lock_ns = nanoseconds_per_operation(kRounds, [&] {
    auto lock = shared_signin::acquire_device_lock(folder, std::chrono::seconds(0));
    all_taken = all_taken && lock.has_value();
  });
  volatile std::int64_t last_stamp = 0;  // keeps the reads from being optimised away
  const double stamp_ns =
      nanoseconds_per_operation(kRounds, [&] { last_stamp = shared_signin::read_signed_out_at(folder); });

  std::printf("lock take + release: %8.0f ns/op%s\n", lock_ns, all_taken ? "" : " (some takes failed)");
  std::printf("stamp read:          %8.0f ns/op%s\n", stamp_ns, last_stamp == 1700000000123 ? "" : " (wrong value)");
  std::filesystem::remove_all(folder);
  return all_taken ? 0 : 1;
}
