// Things that someone may have put in place of the stamp file or of the folder itself.
// The stamp reader, the stamp writer and the lock answer at once, as on any other failure,
// and change nothing outside the folder. Each call runs in a child process, so that one
// that blocks or ends the process fails its case instead of the whole run.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "shared-signin/src/folder/device_lock.h"
#include "shared-signin/src/folder/signout_stamp.h"
#include "src/signin/signout_stamp_writer.h"
#include "support/child_process.h"

namespace shared_signin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr uid_t kOtherUser = 65534;  // nobody
constexpr int kAnswerWithinMs = 2000;
constexpr int kThrew = 70;

// What `call` returned in a child process, or nullopt (with the reason reported) when it
// did not answer within the limit or ended the process.
std::optional<std::int64_t> answer_of(const char* what, const std::function<std::int64_t()>& call) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe failed";
    return std::nullopt;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    // A reader that grows without bound meets this limit instead of the machine's memory.
    const rlimit memory{1UL << 30, 1UL << 30};
    ::setrlimit(RLIMIT_AS, &memory);
    try {
      const std::int64_t value = call();
      [[maybe_unused]] const auto wrote = ::write(pipe_fds[1], &value, sizeof value);
    } catch (...) {
      ::_exit(kThrew);
    }
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  pollfd ready{pipe_fds[0], POLLIN, 0};
  std::optional<std::int64_t> result;
  const bool answered = ::poll(&ready, 1, kAnswerWithinMs) == 1;
  if (answered) {
    std::int64_t value = 0;
    if (::read(pipe_fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) result = value;
  } else {
    ADD_FAILURE() << what << ": no answer within " << kAnswerWithinMs << " ms";
    ::kill(child, SIGKILL);
  }
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (answered && WIFSIGNALED(status)) ADD_FAILURE() << what << ": ended by signal " << WTERMSIG(status);
  if (WIFEXITED(status) && WEXITSTATUS(status) == kThrew) ADD_FAILURE() << what << ": threw, which ends the program";
  return result;
}

struct FileState {
  bool exists;
  mode_t type;
  std::string content;  // of a regular file
  bool operator==(const FileState&) const = default;
};

FileState state_of(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return {false, 0, ""};
  const mode_t type = info.st_mode & S_IFMT;
  return {true, type, S_ISREG(info.st_mode) ? signin_test::read_file(path) : ""};
}

class PlantedFiles : public ::testing::Test {
 protected:
  PlantedFiles() { fs::create_directories(folder()); }
  std::string folder() const { return (temp_.path() / "signin").string(); }
  fs::path stamp() const { return temp_.path() / "signin" / "signed-out-at"; }
  fs::path outside(const char* name) const { return temp_.path() / name; }

  signin_test::TempDir temp_;
};

TEST_F(PlantedFiles, InPlaceOfTheStampReadAsZeroAndAreNotWrittenThrough) {
  const bool root = ::geteuid() == 0;
  const struct {
    const char* name;
    std::function<void()> plant;
    bool writable;  // a regular file: the writer replaces its content
  } cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(stamp().c_str(), 0600), 0); }, false},
      {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", stamp()); }, false},
      {"a 1 MiB file",
       [&] {
         std::string big = "1700000000000\n";
         big.resize(1 << 20, ' ');
         std::ofstream(stamp()) << big;
       },
       true},
      {"a directory", [&] { fs::create_directory(stamp()); }, false},
      {"a link to another user's file",
       [&] {
         std::ofstream(outside("foreign-stamp")) << "42\n";
         if (root) {
           ASSERT_EQ(::chown(outside("foreign-stamp").c_str(), kOtherUser, kOtherUser), 0);
         }
         fs::create_symlink(outside("foreign-stamp"), stamp());
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(stamp());
    fs::remove_all(outside("foreign-stamp"));
    c.plant();
    const FileState planted = state_of(stamp());
    const FileState foreign = state_of(outside("foreign-stamp"));

    EXPECT_EQ(answer_of("read", [&] { return read_signed_out_at(folder()); }), 0);
    EXPECT_EQ(answer_of("write", [&] {
                orvek::signin::write_signout_stamp(folder(), orvek::signin::OwnStamp::news);
                return std::int64_t{1};
              }),
              1);
    EXPECT_TRUE(state_of(outside("foreign-stamp")) == foreign);
    if (c.writable) {
      EXPECT_GT(read_signed_out_at(folder()), 1700000000000);  // the clock, as after any unreadable stamp
    } else {
      EXPECT_TRUE(state_of(stamp()) == planted);
    }
  }
}

TEST_F(PlantedFiles, ALinkInPlaceOfTheFolderIsRefusedAndItsTargetLeftAsItIs) {
  const fs::path target = outside("elsewhere");
  fs::create_directory(target);
  ASSERT_EQ(::chmod(target.c_str(), 0755), 0);
  std::ofstream(target / "signed-out-at") << "42\n";
  const std::string link = (temp_.path() / "link").string();
  fs::create_symlink(target, link);

  EXPECT_EQ(answer_of("read", [&] { return read_signed_out_at(link); }), 0);
  EXPECT_EQ(answer_of("lock", [&] {
              const auto lock = acquire_device_lock(link, 0s);
              return std::int64_t{lock ? 1 : lock.error().kind == LockFailure::Kind::io ? 2 : 3};
            }),
            2);
  EXPECT_EQ(answer_of("write", [&] {
              orvek::signin::write_signout_stamp(link, orvek::signin::OwnStamp::news);
              return std::int64_t{1};
            }),
            1);

  EXPECT_EQ(signin_test::read_file(target / "signed-out-at"), "42\n");
  EXPECT_FALSE(fs::exists(target / "device.lock"));
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  EXPECT_TRUE(fs::is_symlink(link));
}

}  // namespace
}  // namespace shared_signin
