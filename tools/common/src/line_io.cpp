/*
 * Terminal and file helpers over plain POSIX calls, which report failure by returning false,
 * except SetRaw, which reports nothing. OpenPseudoTerminal sets the line raw through the slave it
 * keeps open, and that same descriptor is what ClearStaleExclusiveUse later works on.
 */
#include "tools/line_io.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace vlktools {

void SetRaw(int fd, std::optional<speed_t> speed)
{
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return;
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    if (speed)
        cfsetspeed(&tio, *speed);
    tcsetattr(fd, TCSANOW, &tio);
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes, std::chrono::milliseconds wait)
{
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        // Reached after EAGAIN or EINTR. The bound starts afresh each time, so a slow reader that
        // keeps taking bytes can hold the call longer than one wait.
        pollfd out{fd, POLLOUT, 0};
        if (poll(&out, 1, static_cast<int>(wait.count())) <= 0)
            return false;
    }
    return true;
}

bool OpenPseudoTerminal(PseudoTerminal& pty, std::string& error)
{
    pty.master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char name[128];
    if (pty.master < 0 || grantpt(pty.master) != 0 || unlockpt(pty.master) != 0 ||
        ptsname_r(pty.master, name, sizeof name) != 0) {
        error = std::string("pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    pty.path = name;
    pty.kept_slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pty.kept_slave < 0) {
        error = pty.path + ": " + std::strerror(errno);
        return false;
    }
    SetRaw(pty.kept_slave);
    return true;
}

bool ClearStaleExclusiveUse(int kept_slave)
{
    int exclusive = 0;
    if (ioctl(kept_slave, TIOCGEXCL, &exclusive) != 0 || exclusive == 0)
        return false;
    // Holding the lock while the flag is cleared keeps a new holder from taking it in between.
    if (flock(kept_slave, LOCK_EX | LOCK_NB) != 0)
        return false;  // its holder still uses the line
    const bool cleared = ioctl(kept_slave, TIOCNXCL) == 0;
    // The descriptor stays open, so without this the lock would stay too and the next program
    // could not take it.
    flock(kept_slave, LOCK_UN);
    return cleared;
}

bool WritePathFile(const std::string& file, const std::string& path)
{
    const std::string temp = file + ".tmp";
    {
        std::ofstream out(temp);
        out << path << "\n";
        // Flushed here so that a write error shows before the rename, and an older file stays as
        // it was.
        if (!out.flush())
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    return !ec;
}

}  // namespace vlktools
