#pragma once

// Test helpers: a child process owned by scope, and a throw-away folder.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace signin_test {

// A child started with posix_spawn; its standard input and output are pipes to us; its
// standard error is ours, or goes with its output when `merge_stderr` is set. The destructor ends it (SIGTERM) and reaps it when still running.
class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv, bool merge_stderr = false);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const noexcept { return pid_; }
  // Writes `text` to the child's standard input and closes it.
  void send_and_close_stdin(const std::string& text);
  // One line of the child's standard output (without its line feed); nullopt at its end.
  std::optional<std::string> read_line();
  // Everything left on the child's standard output.
  std::string read_all();
  // Waits for the child to end; its exit status, or 128 + signal number.
  int wait();

 private:
  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  int stdout_fd_ = -1;
  bool reaped_ = false;
};

// Runs a command to its end: exit status and standard output (with standard error).
struct RunResult {
  int status;
  std::string output;
};
RunResult run(const std::vector<std::string>& argv, const std::string& input = "");

// A fresh folder under /tmp, removed with all it holds at the end of its scope.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();
  const std::filesystem::path& path() const noexcept { return path_; }

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);

}  // namespace signin_test
