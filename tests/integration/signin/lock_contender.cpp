// A contender for the device lock, as a process of its own.
//   signin_lock_contender FOLDER TAKES
//     takes the lock `takes` times and, while holding it, checks that nobody else is inside
//     (an exclusively created marker file) and bumps a counter that is read and written back
//     without any other protection. Exit 0 when all went well, 2 when the lock could not be
//     taken, 3 on an overlap.
//   signin_lock_contender FOLDER hold TIMEOUT_MS
//     takes the lock within the time-out and prints "held", or prints "busy" and exits 2;
//     holds it until its standard input ends, then releases it, prints "released", exits 0.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "shared-signin/src/folder/device_lock.h"

namespace {

int hold(const std::string& folder, long timeout_ms) {
  auto lock = shared_signin::acquire_device_lock(folder, std::chrono::milliseconds(timeout_ms));
  if (!lock) {
    std::puts("busy");
    return 2;
  }
  std::puts("held");
  std::fflush(stdout);
  char buffer[64];
  while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }
  shared_signin::device_lock_release(*lock);
  std::puts("released");
  return 0;
}

int take_turns(const std::string& folder, int takes) {
  const std::string marker = folder + "/inside";
  const std::string counter = folder + "/counter";

  for (int i = 0; i < takes; ++i) {
    auto lock = shared_signin::acquire_device_lock(folder, std::chrono::seconds(60));
    if (!lock) return 2;
    const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return 3;
    ::close(fd);

    long count = 0;
    std::ifstream(counter) >> count;
    std::this_thread::sleep_for(std::chrono::microseconds(200));  // widen the window for an overlap
    std::ofstream(counter, std::ios::trunc) << count + 1;

    ::unlink(marker.c_str());
    shared_signin::device_lock_release(*lock);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // let the others in
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[2], "hold") == 0) return hold(argv[1], std::atol(argv[3]));
  if (argc != 3) return 64;
  return take_turns(argv[1], std::atoi(argv[2]));
}
