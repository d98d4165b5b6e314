// linetap: sits on the line between the serial line server and the relay and
// prints every byte in both directions in hex, as a third program on the
// wire sees it.
//
//   linetap --to PATH [--path-file FILE]
//
// Creates a pseudo-terminal for the server, prints its path as the first
// line, and copies bytes between it and PATH (the relay's side: relay-sim's
// pty, or a real serial device). Each chunk becomes one line:
//   "> 6a 6a 05 00 ..."   server to relay
//   "< 6a 6a 0e 00 ..."   relay to server
// Ends on SIGTERM or SIGINT, or when PATH goes away.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

constexpr int kWriteWaitMs = 2000;

void SetRaw(int fd)
{
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return;
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tcsetattr(fd, TCSANOW, &tio);
}

void PrintChunk(char direction, const std::uint8_t* bytes, std::size_t count)
{
    std::string line(1, direction);
    char hex[4];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(hex, sizeof hex, " %02x", bytes[i]);
        line += hex;
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t count)
{
    while (count > 0) {
        const ssize_t n = write(fd, bytes, count);
        if (n > 0) {
            bytes += n;
            count -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd out{fd, POLLOUT, 0};
        if (poll(&out, 1, kWriteWaitMs) <= 0)
            return false;
    }
    return true;
}

// Copies one chunk from one side to the other; false when the source went away.
bool Forward(int from, int to, char direction)
{
    std::uint8_t buf[4096];
    const ssize_t n = read(from, buf, sizeof buf);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return true;
    if (n <= 0)
        return false;
    PrintChunk(direction, buf, static_cast<std::size_t>(n));
    WriteAll(to, buf, static_cast<std::size_t>(n));  // a side that reads nothing loses the bytes, as on a wire
    return true;
}

int Fail(const std::string& what)
{
    std::fprintf(stderr, "linetap: %s: %s\n", what.c_str(), std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string to, path_file;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        if (name == "--to")
            to = argv[i + 1];
        else if (name == "--path-file")
            path_file = argv[i + 1];
    }
    if (to.empty() || argc % 2 == 0) {
        std::fprintf(stderr, "usage: linetap --to PATH [--path-file FILE]\n");
        return 2;
    }

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    const int signal_fd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);

    const int relay = open(to.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (relay < 0)
        return Fail(to);
    SetRaw(relay);
    const int server = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char name[128];
    if (server < 0 || grantpt(server) != 0 || unlockpt(server) != 0 || ptsname_r(server, name, sizeof name) != 0)
        return Fail("pseudo-terminal");
    // Kept open so that the server may close and reopen its side; raw so it never echoes.
    const int keep = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (keep < 0)
        return Fail(name);
    SetRaw(keep);

    std::printf("%s\n", name);
    std::fflush(stdout);
    if (!path_file.empty()) {
        const std::string temp = path_file + ".tmp";
        std::ofstream(temp) << name << "\n";
        std::error_code ec;
        std::filesystem::rename(temp, path_file, ec);
        if (ec)
            return Fail(path_file);
    }

    for (;;) {
        pollfd fds[3] = {{server, POLLIN, 0}, {relay, POLLIN, 0}, {signal_fd, POLLIN, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            return Fail("poll");
        }
        if (fds[2].revents & POLLIN)
            return 0;
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && !Forward(server, relay, '>'))
            return Fail("server side");
        if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) && !Forward(relay, server, '<'))
            return Fail(to);
    }
}
