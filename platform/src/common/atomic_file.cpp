/*
 * Replaces a file's contents by filling a temporary file in the same folder, syncing it and
 * renaming it over the target, so that a reader opening the name finds either the old bytes or the
 * new ones. Failing to make the temporary file is reported as Step::Create; later failures are
 * reported as Step::Write, after an attempt to unlink it. A failed sync of the folder is not
 * reported.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace vlk {
namespace {

std::error_code LastError()
{
    return {errno, std::generic_category()};
}

bool WriteAll(int fd, const unsigned char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // write may take less than it was offered: if 4 of 10 bytes go out, the next round offers
        // the remaining 6.
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::filesystem::path Destination(const std::filesystem::path& path)
{
    std::error_code ec;
    // Renaming onto a symbolic link would replace the link itself, so the file it leads to becomes
    // the target.
    if (std::filesystem::is_symlink(path, ec)) {
        const auto target = std::filesystem::weakly_canonical(path, ec);
        if (!ec)
            return target;
    }
    return path;
}

// A new file in target's folder with the mode target has (or would get). The
// short name always fits, however long target's name is.
int CreateTemporary(const std::filesystem::path& target, std::filesystem::path& temporary)
{
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, ".vlk-tmp-%08x", static_cast<unsigned>(random()));
        temporary = target.parent_path() / name;
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name that is already taken leads to another try.
        if (fd >= 0 || errno != EEXIST) {
            struct stat old {};
            // The umask narrows the 0666 given to open, so an existing target's mode is set
            // explicitly.
            if (fd >= 0 && ::stat(target.c_str(), &old) == 0)
                ::fchmod(fd, old.st_mode & 07777);
            return fd;
        }
    }
    return -1;
}

// Makes the rename itself durable.
void SyncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

std::optional<ReplaceFailure> ReplaceFileAtomically(const std::filesystem::path& path,
                                                    std::span<const unsigned char> bytes)
{
    const std::filesystem::path target = Destination(path);
    std::filesystem::path temporary;
    const int fd = CreateTemporary(target, temporary);
    if (fd < 0)
        return ReplaceFailure{ReplaceFailure::Step::Create, LastError()};
    std::error_code error;
    // Synced before the rename, so that a crash cannot leave the target's name on unwritten data.
    if (!WriteAll(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0)
        error = LastError();
    if (::close(fd) != 0 && !error)  // close can report a late write error
        error = LastError();
    if (!error && ::rename(temporary.c_str(), target.c_str()) != 0)
        error = LastError();
    if (error) {
        ::unlink(temporary.c_str());
        return ReplaceFailure{ReplaceFailure::Step::Write, error};
    }
    SyncFolder(target.parent_path());
    return std::nullopt;
}

}  // namespace vlk
