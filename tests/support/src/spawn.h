#pragma once
// Starting a program in a child process with an environment and file
// descriptors prepared by the parent, so that the child only calls
// async-signal-safe functions between fork and exec; waiting for its end;
// and the one count of the time left that the fixtures' polls take.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport::detail {

// child_fd <- parent_fd: the parent's descriptor appears in the child under
// the given number; every other descriptor opened with O_CLOEXEC stays out.
using FdMap = std::vector<std::pair<int, int>>;

// Forks and executes argv[0] (searched in PATH when it has no slash) with
// the current environment plus extra_env ("NAME=value" replaces NAME).
// Throws std::system_error when fork fails; a failed exec ends the child with 127.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env,
            const FdMap& fds);

// Exit status, or 128 + signal number, from a waitpid status.
int DecodeStatus(int wait_status);

// Opens a pipe whose both ends are close-on-exec.
void MakePipe(int fds[2]);

// The milliseconds left until the deadline, as poll takes them; 0 once it passed.
int RemainingMs(std::chrono::steady_clock::time_point deadline);

// Waits for the child to end (on its pidfd, no polling) and reaps it: its
// waitpid status; nothing when the deadline passed first (the child then
// still runs). Throws std::system_error when the child cannot be watched.
std::optional<int> AwaitExit(pid_t pid, std::chrono::steady_clock::time_point deadline);

// Kills the child (SIGKILL) and reaps it: its waitpid status.
int KillAndReap(pid_t pid);

}  // namespace testsupport::detail
