// Starting programs by argument vector (never through a shell) and reaping them.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orvek {

enum class ChildOutput { inherit, discard };

struct Started {
    pid_t pid;
};
struct StartFailed {
    std::string text;  // the operating system's description
};

// Starts argv[0] (looked up on PATH when it has no slash) with argv; standard input
// is inherited, standard output and error as `output` says.
std::variant<Started, StartFailed> start_program(const std::vector<std::string>& argv, ChildOutput output);

// Starts the file open (for reading) at `program`, which need not have a name any more,
// with argv (argv[0] is only the name it is shown). The child keeps `program` open: a
// script's interpreter reads the script again through "/proc/self/fd/<program>".
std::variant<Started, StartFailed> start_program_at(int program, const std::vector<std::string>& argv,
                                                    ChildOutput output);

// Waits for the child; its exit status when it exited normally.
std::optional<int> wait_for_exit(pid_t pid);

// Runs to completion; true when it could be started and exited with status 0.
bool run_and_wait(const std::vector<std::string>& argv, ChildOutput output);

// Reaps the child from the main loop once it ends, without ever waiting for it.
void reap_when_done(pid_t pid);

}  // namespace orvek
