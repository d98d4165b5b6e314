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
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/program_info.h"
#include "tools/line_io.h"

namespace {

constexpr std::chrono::milliseconds kWriteWait{2000};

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
    // A side that reads nothing loses the bytes, as on a wire.
    vlktools::WriteAll(to, {buf, static_cast<std::size_t>(n)}, kWriteWait);
    return true;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "linetap: %s\n", message.c_str());
    return 1;
}

}  // namespace

constexpr const char* kUsage =
    "usage: linetap --to PATH [--path-file FILE]\n"
    "Sits on the line between the serial line server and the relay and prints every\n"
    "byte in both directions in hex.\n"
    "\n"
    "  --to PATH          the relay's side of the line (a pseudo-terminal or a device)\n"
    "  --path-file FILE   where the path of the server's side is written as well\n"
    "  -h, --help         this text\n"
    "  --version          the program's version\n";

int main(int argc, char** argv)
{
    if (const vlk::InfoSwitch info = vlk::FindInfoSwitch(argc, argv); info != vlk::InfoSwitch::None)
        return vlk::AnswerInfoSwitch(info, kUsage);
    std::string to, path_file;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        if (name == "--to")
            to = argv[i + 1];
        else if (name == "--path-file")
            path_file = argv[i + 1];
    }
    if (to.empty() || argc % 2 == 0) {
        std::fputs(kUsage, stderr);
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
        return Fail(to + ": " + std::strerror(errno));
    vlktools::SetRaw(relay);
    vlktools::PseudoTerminal server;
    std::string error;
    if (!vlktools::OpenPseudoTerminal(server, error))
        return Fail(error);

    std::printf("%s\n", server.path.c_str());
    std::fflush(stdout);
    if (!path_file.empty() && !vlktools::WritePathFile(path_file, server.path))
        return Fail("cannot write " + path_file);

    for (;;) {
        pollfd fds[3] = {{server.master, POLLIN, 0}, {relay, POLLIN, 0}, {signal_fd, POLLIN, 0}};
        if (poll(fds, 3, static_cast<int>(vlktools::kStaleExclusiveCheck.count())) < 0) {
            if (errno == EINTR)
                continue;
            return Fail(std::string("poll: ") + std::strerror(errno));
        }
        if (vlktools::ClearStaleExclusiveUse(server.kept_slave))
            std::fprintf(stderr, "linetap: cleared the exclusive use that an ended program left on %s\n",
                         server.path.c_str());
        if (fds[2].revents & POLLIN)
            return 0;
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && !Forward(server.master, relay, '>'))
            return Fail("the server's side went away");
        if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) && !Forward(relay, server.master, '<'))
            return Fail(to + " went away");
    }
}
