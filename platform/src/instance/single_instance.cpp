// The single-instance guard: an exclusive flock on a file in the user's
// runtime folder. The system drops the lock when the process ends, so a
// crashed server never blocks the next start. The file stays: removing it
// would let a new process lock a new file while an old one holds the old.
#include "platform/single_instance.h"

#include "common/error_text.h"
#include "common/object_name.h"

#include <fcntl.h>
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

// $XDG_RUNTIME_DIR/vlk; without a runtime folder a private folder in the
// temporary folder stands in for it.
std::filesystem::path LockFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && std::filesystem::path(runtime).is_absolute())
        return std::filesystem::path(runtime) / "vlk";
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path base = tmp && *tmp ? tmp : "/tmp";
    return base / ("vlk-runtime-" + std::to_string(::geteuid()));
}

// Creates the folder when missing; it must be ours and closed to others.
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

}  // namespace

SingleInstanceLock::Result SingleInstanceLock::Acquire(std::string_view name, std::unique_ptr<SingleInstanceLock>& out,
                                                       std::string* error)
{
    const std::filesystem::path folder = LockFolder();
    if (!PrivateFolder(folder, error))
        return Result::Error;
    const auto file = folder / (detail::ObjectName("", name, 200) + ".lock");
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
