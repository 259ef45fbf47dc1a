#include "src/main/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <memory>

extern char** environ;

namespace orvek {
namespace {

class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace

std::variant<Started, StartFailed> start_program(const std::vector<std::string>& argv, ChildOutput output) {
    if (argv.empty()) return StartFailed{std::strerror(EINVAL)};
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    SpawnActions actions;
    if (output == ChildOutput::discard) {
        posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, args[0], actions.get(), nullptr, args.data(), environ);
    if (error != 0) return StartFailed{std::strerror(error)};
    return Started{pid};
}

std::optional<int> wait_for_exit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    if (!WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

bool run_and_wait(const std::vector<std::string>& argv, ChildOutput output) {
    const auto started = start_program(argv, output);
    const auto* child = std::get_if<Started>(&started);
    return child != nullptr && wait_for_exit(child->pid) == 0;
}

void reap_when_done(pid_t pid) {
    // GLib waits for this one pid only, from the main loop, and closes it.
    g_child_watch_add(pid, [](GPid child, gint, gpointer) { g_spawn_close_pid(child); }, nullptr);
}

}  // namespace orvek
