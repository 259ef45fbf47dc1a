// The device lock with real files and real processes, and the stamp reader's folder check.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shared-signin/src/folder/device_lock.h"
#include "shared-signin/src/folder/signout_stamp.h"
#include "support/child_process.h"

namespace shared_signin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Drives the lock functions against a real file in a temporary folder and judges them mostly by
// what is left on disk: the file's content, its modification time and whether it exists. The
// fixture sets that time back or forward, so staleness can be tested without long waits. Some
// cases take the lock twice inside this process; others start SIGNIN_LOCK_CONTENDER and steer it
// through its standard streams, since ownership must also hold between processes. ForeignFolder
// additionally checks that the stamp reader turns down a folder of another user.
constexpr uid_t kOtherUser = 65534;  // nobody

class DeviceLockTest : public ::testing::Test {
 protected:
  // The fixture does not create this folder. A test that calls acquire_device_lock first therefore
  // also covers its creation, while leave_lock_file makes it in advance.
  std::string folder() const { return (temp_.path() / "signin").string(); }
  std::string lock_path() const { return folder() + "/device.lock"; }

  // A lock file left by someone else, last modified `age` ago (negative: in the future).
  void leave_lock_file(std::chrono::milliseconds age) const {
    fs::create_directories(folder());
    std::ofstream(lock_path()) << "12345\n";
    set_age(lock_path(), age);
  }
  static void set_age(const std::string& path, std::chrono::milliseconds age) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // With the clock at 100.2 s, an age of 18500 ms gives 81.7 s; an age of -60 s gives 160.2 s,
    // which is ahead of the clock.
    const auto when = std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec) - age;
    // Rounding down keeps the remainder between 0 and 999999999 ns, the range utimensat accepts:
    // 81.7 s splits into 81 s and 700000000 ns.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(when);
    const timespec times[2] = {{seconds.count(), (when - seconds).count()}, {seconds.count(), (when - seconds).count()}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  static timespec mtime(const std::string& path) {
    // Zeroed first because the result of stat is not checked: a missing file reads as time 0.
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mtim;
  }

  signin_test::TempDir temp_;
};

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

TEST_F(DeviceLockTest, TakesAFreeLockAndReleasesItOnce) {
  auto lock = acquire_device_lock(folder(), 3s);
  ASSERT_TRUE(lock);
  EXPECT_TRUE(lock->armed());
  EXPECT_EQ(lock->path(), lock_path());
  EXPECT_EQ(signin_test::read_file(lock_path()), std::to_string(::getpid()) + "\n");
  struct stat info {};
  ASSERT_EQ(::stat(folder().c_str(), &info), 0);
  // The mask keeps the set-id and sticky bits as well, so the folder made by the call must have
  // exactly mode 0700.
  EXPECT_EQ(info.st_mode & 07777, 0700u);

  device_lock_release(*lock);
  EXPECT_FALSE(lock->armed());
  EXPECT_FALSE(fs::exists(lock_path()));
  // A second release must not remove a lock that someone else took meanwhile.
  leave_lock_file(0ms);
  // The guard was disarmed by the first release, so this call has to do nothing, although a file
  // exists at its path again.
  device_lock_release(*lock);
  EXPECT_TRUE(fs::exists(lock_path()));
}

TEST_F(DeviceLockTest, TheGuardReleasesByScopeAndMovesItsDuty) {
  {
    auto lock = acquire_device_lock(folder(), 0s);
    ASSERT_TRUE(lock);
    // Both guards end with this scope. Only the armed one may remove the file, so the move has to
    // disarm its source.
    DeviceLock moved = std::move(*lock);
    EXPECT_FALSE(lock->armed());
    EXPECT_TRUE(moved.armed());
    EXPECT_TRUE(fs::exists(lock_path()));
  }
  EXPECT_FALSE(fs::exists(lock_path()));
}

TEST_F(DeviceLockTest, CreatesMissingParents) {
  const std::string deep = (temp_.path() / "a/b/c").string();
  auto lock = acquire_device_lock(deep, 0s);
  ASSERT_TRUE(lock);
  EXPECT_TRUE(fs::exists(deep + "/device.lock"));
}

TEST_F(DeviceLockTest, ATimeOutOfZeroMakesOneAttempt) {
  auto first = acquire_device_lock(folder(), 0s);
  ASSERT_TRUE(first);
  const auto start = Clock::now();
  const auto second = acquire_device_lock(folder(), 0s);  // same process, same rule
  EXPECT_LT(seconds_since(start), 0.039);  // no 40 ms wait before giving up
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().kind, LockFailure::Kind::busy);
}

TEST_F(DeviceLockTest, ALockFile21SecondsOldIsTakenAtOnce) {
  leave_lock_file(21s);
  const auto start = Clock::now();
  auto lock = acquire_device_lock(folder(), 0s);  // with no time to wait, only a takeover succeeds
  EXPECT_LT(seconds_since(start), 0.5);
  ASSERT_TRUE(lock);
  EXPECT_EQ(signin_test::read_file(lock_path()), std::to_string(::getpid()) + "\n");
}

TEST_F(DeviceLockTest, ALockFile18AndAHalfSecondsOldIsTakenWhenItTurnsStale) {
  // The file reaches 20 s after a wait of 1.5 s. The bounds below put the takeover at a file age
  // between 19.9 s and 21.1 s.
  leave_lock_file(18500ms);
  const auto start = Clock::now();
  auto lock = acquire_device_lock(folder(), 3s);
  const double waited = seconds_since(start);
  ASSERT_TRUE(lock);
  EXPECT_GT(waited, 1.4);
  EXPECT_LT(waited, 2.6);
}

TEST_F(DeviceLockTest, ALockFile10SecondsOldMeansBusyAndIsLeftAlone) {
  // Even after the full wait of 3 s this file is only about 13 s old, so it never becomes stale
  // during the call.
  leave_lock_file(10s);
  const timespec before = mtime(lock_path());
  const auto start = Clock::now();
  const auto lock = acquire_device_lock(folder(), 3s);
  const double waited = seconds_since(start);
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().kind, LockFailure::Kind::busy);
  EXPECT_GE(waited, 3.0);
  EXPECT_LT(waited, 4.0);
  // Time and content together show that the waiting call neither refreshed nor rewrote the other
  // holder's file.
  EXPECT_EQ(mtime(lock_path()).tv_sec, before.tv_sec);
  EXPECT_EQ(signin_test::read_file(lock_path()), "12345\n");
}

TEST_F(DeviceLockTest, ALockFileFromTheFutureMeansBusy) {
  // After the wait the file's age is still about -59 s. A negative age must not be taken for a
  // very large one, which would count as stale.
  leave_lock_file(-60s);
  const auto lock = acquire_device_lock(folder(), 1s);
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().kind, LockFailure::Kind::busy);
  EXPECT_TRUE(fs::exists(lock_path()));
}

TEST_F(DeviceLockTest, AFolderThatIsAFileIsAnIoFailure) {
  std::ofstream(folder()) << "not a folder";
  // The kind matters even with no time to wait: a path that can never hold a lock must not be
  // reported as busy, which invites another try.
  const auto lock = acquire_device_lock(folder(), 0s);
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().kind, LockFailure::Kind::io);
  EXPECT_FALSE(lock.error().text.empty());
}

// A folder of another user, reached directly or through a symbolic link: refused, and
// neither it nor anything in it is touched, not even a stale lock file.
class ForeignFolder : public DeviceLockTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ForeignFolder, IsRefusedAndLeftAsItIs) {
  // Root also gets past the permission bits, so a refusal below cannot come from a plain
  // "permission denied"; it has to come from a check of the folder.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  const std::string foreign = (temp_.path() / "foreign").string();
  fs::create_directory(foreign);
  std::ofstream(foreign + "/device.lock") << "1\n";
  std::ofstream(foreign + "/signed-out-at") << "42\n";
  // Well past the age at which the other cases see a takeover, so a call that skipped the folder
  // check would replace this file.
  set_age(foreign + "/device.lock", 60s);
  ASSERT_EQ(::chmod(foreign.c_str(), 0755), 0);
  ASSERT_EQ(::chown(foreign.c_str(), kOtherUser, kOtherUser), 0);
  const timespec lock_time = mtime(foreign + "/device.lock");

  std::string path = foreign;
  if (GetParam()) {
    path = (temp_.path() / "link").string();
    fs::create_symlink(foreign, path);
  }
  const auto lock = acquire_device_lock(path, 0s);
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().kind, LockFailure::Kind::io);
  // The stamp in there holds 42 and is readable, so 0 means that it was refused and not that it
  // was missing.
  EXPECT_EQ(read_signed_out_at(path), 0);

  struct stat info {};
  ASSERT_EQ(::stat(foreign.c_str(), &info), 0);
  // Still 0755: the call did not tighten the mode to the 0700 it gives a folder of its own.
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  EXPECT_EQ(signin_test::read_file(foreign + "/device.lock"), "1\n");
  EXPECT_EQ(mtime(foreign + "/device.lock").tv_sec, lock_time.tv_sec);
}

INSTANTIATE_TEST_SUITE_P(DirectOrLinked, ForeignFolder, ::testing::Bool(),
                         [](const auto& param_info) { return param_info.param ? "ThroughASymlink" : "Direct"; });

// A holder may keep the lock past the stale age; a second process then takes over. The
// first one's late release must leave the second one's file, so a third still waits.
TEST_F(DeviceLockTest, ALateReleaseLeavesTheLockOfTheProcessThatTookOver) {
  fs::create_directories(folder());
  auto holder = [this](int timeout_ms) {
    return std::make_unique<signin_test::ChildProcess>(
        std::vector<std::string>{SIGNIN_LOCK_CONTENDER, folder(), "hold", std::to_string(timeout_ms)});
  };
  const auto a = holder(0);
  // Reading this line is the synchronisation point: the lock file exists from here on, so its time
  // can be set.
  ASSERT_EQ(a->read_line(), "held");
  set_age(lock_path(), 25s);
  const auto b = holder(3000);
  ASSERT_EQ(b->read_line(), "held");

  // End of input finishes the child's read loop and makes it release, by now without owning the
  // file.
  a->send_and_close_stdin("");
  EXPECT_EQ(a->read_line(), "released");
  EXPECT_EQ(a->wait(), 0);
  // The child prints "released" whatever the release did, so only the other process's id in the
  // file proves that it was left alone.
  EXPECT_EQ(signin_test::read_file(lock_path()), std::to_string(b->pid()) + "\n");
  const auto c = holder(0);
  EXPECT_EQ(c->read_line(), "busy");
  c->send_and_close_stdin("");  // lets it go, should it have got in
  EXPECT_EQ(c->wait(), 2);

  b->send_and_close_stdin("");
  EXPECT_EQ(b->read_line(), "released");
  EXPECT_EQ(b->wait(), 0);
  EXPECT_FALSE(fs::exists(lock_path()));
  const auto d = holder(0);
  EXPECT_EQ(d->read_line(), "held");
  d->send_and_close_stdin("");
  EXPECT_EQ(d->wait(), 0);
}

// A holder that works long refreshes its file's time, so nobody takes it over; a holder
// that was taken over all the same leaves the new holder's file time alone.
TEST_F(DeviceLockTest, ATouchKeepsOnlyTheOwnLockFresh) {
  auto first = acquire_device_lock(folder(), 0s);
  ASSERT_TRUE(first);
  // Without the touch this age would allow a takeover, so the refusal that follows proves that the
  // touch renewed the time.
  set_age(lock_path(), 25s);
  device_lock_touch(*first);
  const auto refused = acquire_device_lock(folder(), 0s);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, LockFailure::Kind::busy);

  // Aged again, this time without a touch, so the second call takes over while the first guard
  // still exists.
  set_age(lock_path(), 25s);
  auto second = acquire_device_lock(folder(), 0s);
  ASSERT_TRUE(second);
  // Five seconds is fresh enough to stay locked, yet far enough from now that a wrong touch would
  // change the whole seconds compared below.
  set_age(lock_path(), 5s);
  const timespec before = mtime(lock_path());
  device_lock_touch(*first);
  EXPECT_EQ(mtime(lock_path()).tv_sec, before.tv_sec);
  device_lock_release(*first);
  EXPECT_TRUE(fs::exists(lock_path()));
  device_lock_release(*second);
  EXPECT_FALSE(fs::exists(lock_path()));
}

TEST_F(DeviceLockTest, SixteenProcessesTakeTurnsAndLeaveNoLockFile) {
  constexpr int kProcesses = 16;
  constexpr int kTakes = 50;
  fs::create_directories(folder());
  std::vector<std::unique_ptr<signin_test::ChildProcess>> contenders;
  for (int i = 0; i < kProcesses; ++i) {
    contenders.push_back(std::make_unique<signin_test::ChildProcess>(
        std::vector<std::string>{SIGNIN_LOCK_CONTENDER, folder(), std::to_string(kTakes)}));
  }
  for (auto& contender : contenders) EXPECT_EQ(contender->wait(), 0) << "2: no lock, 3: two inside at once";
  // 16 processes with 50 takes each must give 800. The contenders read and rewrite the counter
  // without other protection, so two inside at once could lose an increment and end lower.
  EXPECT_EQ(signin_test::read_file(folder() + "/counter"), std::to_string(kProcesses * kTakes));
  EXPECT_FALSE(fs::exists(lock_path()));
  EXPECT_FALSE(fs::exists(folder() + "/inside"));
}

}  // namespace
}  // namespace shared_signin
