// One contender for the device lock: takes it `takes` times and, while holding it, checks
// that nobody else is inside (an exclusively created marker file) and bumps a counter
// that is read and written back without any other protection.
//   signin_lock_contender FOLDER TAKES
// Exit 0 when all went well, 2 when the lock could not be taken, 3 on an overlap.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "shared-signin/src/net/device_lock.h"

int main(int argc, char** argv) {
  if (argc != 3) return 64;
  const std::string folder = argv[1];
  const int takes = std::atoi(argv[2]);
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
