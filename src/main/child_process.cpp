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

using SpawnFunction = int (*)(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                              char* const[], char* const[]);

std::variant<Started, StartFailed> spawn(SpawnFunction how, const std::string& file,
                                         const std::vector<std::string>& argv, ChildOutput output,
                                         std::optional<int> kept_open) {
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
    // Onto itself: only clears close-on-exec, and only in the child.
    if (kept_open) posix_spawn_file_actions_adddup2(actions.get(), *kept_open, *kept_open);
    pid_t pid = 0;
    const int error = how(&pid, file.c_str(), actions.get(), nullptr, args.data(), environ);
    if (error != 0) return StartFailed{std::strerror(error)};
    return Started{pid};
}

}  // namespace

std::variant<Started, StartFailed> start_program(const std::vector<std::string>& argv, ChildOutput output) {
    if (argv.empty()) return StartFailed{std::strerror(EINVAL)};
    return spawn(posix_spawnp, argv[0], argv, output, std::nullopt);
}

std::variant<Started, StartFailed> start_program_at(int program, const std::vector<std::string>& argv,
                                                    ChildOutput output) {
    // In the child, "self" is the child, which holds `program` as the same open file.
    return spawn(posix_spawn, "/proc/self/fd/" + std::to_string(program), argv, output, program);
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
