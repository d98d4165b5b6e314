// A full file system for tests: a small tmpfs, filled up, mounted in a mount
// namespace of a child process's own, so that nothing outside that process
// sees it and no privilege beyond a user namespace is needed.
#include "testsupport/testsupport.h"

#include "spawn.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

namespace testsupport {
namespace {

constexpr int kNoMount = 125;  // the child's status when no namespace or mount could be made

bool WriteText(const char* file, const std::string& text)
{
    const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// A mount namespace of this process's own: directly as root, else inside a
// user namespace that maps the user onto itself.
bool PrivateMounts()
{
    if (::unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !WriteText("/proc/self/setgroups", "deny") ||
            !WriteText("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !WriteText("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
            return false;
    }
    // Mounts made here must not reach the namespace that the test runs in.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Writes zeros into a new file until the file system has no block left.
void FillUp(const std::filesystem::path& folder)
{
    const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    static const char zeros[4096] = {};
    while (::write(fd, zeros, sizeof zeros) > 0) {
    }
    ::close(fd);
}

[[noreturn]] void RunChild(const std::filesystem::path& folder, const std::function<void()>& prepare,
                           const std::function<int()>& body)
{
    if (!PrivateMounts() || ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0)
        ::_exit(kNoMount);
    prepare();
    FillUp(folder);
    std::fflush(nullptr);
    ::_exit(body());
}

}  // namespace

std::optional<int> RunOnFullDisk(const std::filesystem::path& folder, const std::function<void()>& prepare,
                                 const std::function<int()>& body, std::chrono::milliseconds bound)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::system_error(errno, std::generic_category(), "fork");
    if (pid == 0)
        RunChild(folder, prepare, body);
    const auto status = detail::AwaitExit(pid, std::chrono::steady_clock::now() + bound);
    const int result = detail::DecodeStatus(status ? *status : detail::KillAndReap(pid));
    if (result == kNoMount)
        return std::nullopt;
    return result;
}

}  // namespace testsupport
