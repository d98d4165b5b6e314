// The single-instance guard: an exclusive flock on a file in the user's
// runtime folder. The system drops the lock when the process ends, so a
// crashed server never blocks the next start. The file stays: removing it
// would let a new process lock a new file while an old one holds the old.
#include "platform/single_instance.h"

#include "common/error_text.h"
#include "common/object_name.h"
#include "common/process_records.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace vlk {
namespace {

using detail::ErrnoText;
using detail::SetError;

std::filesystem::path AbsoluteEnv(const char* name)
{
    const char* value = std::getenv(name);
    const std::filesystem::path path = value ? value : "";
    return path.is_absolute() ? path : std::filesystem::path();
}

std::filesystem::path HomeFolder()
{
    if (auto home = AbsoluteEnv("HOME"); !home.empty())
        return home;
    const passwd* pw = ::getpwuid(::geteuid());
    return pw && pw->pw_dir ? std::filesystem::path(pw->pw_dir) : std::filesystem::path();
}

// The folder that holds the folder of the locks: $XDG_RUNTIME_DIR; without
// a runtime folder the user's cache folder ($XDG_CACHE_HOME, else
// ~/.cache), which, unlike a shared temporary folder, no other user can
// create first. Empty when there is none.
std::filesystem::path LockParent()
{
    if (auto runtime = AbsoluteEnv("XDG_RUNTIME_DIR"); !runtime.empty())
        return runtime;
    if (auto cache = AbsoluteEnv("XDG_CACHE_HOME"); !cache.empty())
        return cache;
    const std::filesystem::path home = HomeFolder();
    return home.empty() ? home : home / ".cache";
}

// Creates the folder when missing; it must be ours and closed to others. A
// folder that someone else made, or that others may change, is reported.
bool PrivateFolder(const std::filesystem::path& folder, std::string* error)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        SetError(error, ErrnoText("cannot create " + folder.string(), errno));
        return false;
    }
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 022) != 0) {
        SetError(error, folder.string() + " is not a private folder of this user");
        return false;
    }
    return true;
}

std::filesystem::path LockFile(const std::filesystem::path& folder, std::string_view name)
{
    return folder / (detail::ObjectName("", name, 200) + ".lock");
}

}  // namespace

std::optional<pid_t> SingleInstanceLock::Holder(std::string_view name)
{
    const std::filesystem::path parent = LockParent();
    if (parent.empty())
        return std::nullopt;
    const auto file = LockFile(parent / "vlk", name);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    // Held: a shared lock is refused while the holder keeps its exclusive one.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    char text[16] = {};
    const ssize_t n = held ? ::pread(fd, text, sizeof text - 1, 0) : 0;
    ::close(fd);
    if (n <= 0)
        return std::nullopt;
    return detail::ParseLockHolder(std::string_view(text, static_cast<std::size_t>(n)));
}

SingleInstanceLock::Result SingleInstanceLock::Acquire(std::string_view name, std::unique_ptr<SingleInstanceLock>& out,
                                                       std::string* error)
{
    const std::filesystem::path parent = LockParent();
    if (parent.empty()) {
        SetError(error, "no runtime folder and no home folder for the lock");
        return Result::Error;
    }
    // A cache folder that is not there yet is made as the user's own.
    if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) {
        SetError(error, ErrnoText("cannot create " + parent.string(), errno));
        return Result::Error;
    }
    const std::filesystem::path folder = parent / "vlk";
    if (!PrivateFolder(folder, error))
        return Result::Error;
    const auto file = LockFile(folder, name);
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        SetError(error, ErrnoText("cannot open " + file.string(), errno));
        return Result::Error;
    }
    int r;
    while ((r = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (r != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return Result::AlreadyRunning;
        SetError(error, ErrnoText("cannot lock " + file.string(), err));
        return Result::Error;
    }
    // The holder's process id, for a person looking at the file.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        const ssize_t written = ::write(fd, pid.data(), pid.size());
        (void)written;  // only informative: the lock is what counts
    }
    out.reset(new SingleInstanceLock(fd));
    return Result::Acquired;
}

SingleInstanceLock::~SingleInstanceLock()
{
    ::close(fd_);
}

}  // namespace vlk
