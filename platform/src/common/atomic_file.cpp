#include "platform/atomic_file.h"
#include "platform/fd_io.h"

#include "platform/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

namespace vlk {
namespace {

std::error_code LastError()
{
    return {errno, std::generic_category()};
}

// A new file in the open folder with the mode the file at name has (or would
// get): only a regular file passes its mode on, never what a link names. The
// short name always fits, however long the target's name is.
int CreateTemporary(int folder, const char* name, std::string& temporary)
{
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char candidate[32];
        std::snprintf(candidate, sizeof candidate, ".vlk-tmp-%08x", static_cast<unsigned>(random()));
        temporary = candidate;
        const int fd = ::openat(folder, candidate, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            struct stat old {};
            if (fd >= 0 && ::fstatat(folder, name, &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode))
                ::fchmod(fd, old.st_mode & 07777);
            return fd;
        }
    }
    return -1;
}

}  // namespace

std::optional<ReplaceFailure> ReplaceFileAtomically(const std::filesystem::path& path,
                                                    std::span<const unsigned char> bytes)
{
    const std::filesystem::path parent = path.parent_path();
    const std::string name = path.filename().string();
    const UniqueFd folder(::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return ReplaceFailure{ReplaceFailure::Step::Create, LastError()};
    std::string temporary;
    const int fd = CreateTemporary(folder.get(), name.c_str(), temporary);
    if (fd < 0)
        return ReplaceFailure{ReplaceFailure::Step::Create, LastError()};
    std::error_code error = WriteAll(fd, bytes.data(), bytes.size());
    if (!error && ::fsync(fd) != 0)
        error = LastError();
    if (::close(fd) != 0 && !error)  // close can report a late write error
        error = LastError();
    // renameat replaces the name itself: a link there is replaced, never followed.
    if (!error && ::renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) != 0)
        error = LastError();
    if (error) {
        ::unlinkat(folder.get(), temporary.c_str(), 0);
        return ReplaceFailure{ReplaceFailure::Step::Write, error};
    }
    ::fsync(folder.get());  // makes the rename itself durable
    return std::nullopt;
}

}  // namespace vlk
