// relay-sim: a ZEK relay on a pseudo-terminal (or a given serial device) for
// the serial line server. Prints the device path that the line server opens
// as its first line of output, then answers request frames until SIGTERM.
// With --baud a pseudo-terminal line takes a real line's time: a request is
// handed to the relay when its last byte would have arrived, and an answer
// leaves when its last byte would have been sent.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "model/parameter_block.h"
#include "model/parameter_file.h"
#include "pause_meter.h"
#include "platform/program_info.h"
#include "relay_simulator.h"
#include "sim_options.h"
#include "tools/line_io.h"
#include "wire_pacer.h"

namespace {

using namespace relaysim;
namespace fs = std::filesystem;

constexpr std::chrono::milliseconds kWriteWait{2000};  // how long an answer may wait for room on the line
constexpr speed_t kDeviceSpeed = B19200;               // a --device's speed without --baud

// The line: the master of a new pty (whose slave this process keeps open, so
// the line server may close and reopen it), or the given device.
struct Line {
    int fd = -1;
    int keep_slave = -1;
    std::string path;
};

bool OpenLine(const SimOptions& options, Line& line, std::string& error)
{
    if (options.device.empty()) {
        vlktools::PseudoTerminal pty;
        const bool opened = vlktools::OpenPseudoTerminal(pty, error);
        line = {pty.master, pty.kept_slave, pty.path};
        return opened;
    }
    line.path = options.device;
    line.fd = open(options.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (line.fd < 0) {
        error = line.path + ": " + std::strerror(errno);
        return false;
    }
    vlktools::SetRaw(line.fd, options.baud != 0 ? *LineSpeed(options.baud) : kDeviceSpeed);
    return true;
}

// Waits (bounded) until the other side has read what was sent, so that a
// hang-up right after an answer does not swallow it.
void WaitAnswerTaken(const Line& line)
{
    if (line.keep_slave < 0) {
        tcdrain(line.fd);
        return;
    }
    // The bytes reach the other side's input queue a moment after the write;
    // wait for them to show up there (or be read at once), then to be read.
    auto unread = [&] {
        int count = 0;
        return ioctl(line.keep_slave, TIOCINQ, &count) == 0 ? count : 0;
    };
    for (int tries = 0; tries < 20 && unread() == 0; ++tries)
        usleep(10000);
    for (int tries = 0; tries < 200 && unread() > 0; ++tries)
        usleep(10000);
}

vlk::dt_parameter InitialBlock(const SimOptions& options)
{
    vlk::dt_parameter p;
    vlk::SetDefaultParameters(p, options.hardware);
    if (!options.store.empty() && fs::exists(options.store))
        vlk::ReadParameterFile(options.store, p);
    if (options.block)
        p.block = *options.block;
    return p;
}

void SetUpServer(const SimOptions& options, CRelaySimulator& sim, const vlk::dt_parameter& initial)
{
    zek::CZekRpcServer& server = sim.server();
    server.SetParameterBlock(initial.block);
    if (options.trip)
        server.SetTripRecord(*options.trip);
    zek::ZekDeviceInfo info;
    info.version = options.version;
    info.hardware_type = static_cast<std::uint8_t>(options.hardware);
    info.label = options.label.value_or(options.program == 21 ? LabelForHardware(options.hardware) : "QOL Version:");
    server.SetDeviceInfo(info);
    sim.SetFaultModes(options.faults);
    if (options.store.empty())
        return;
    const std::int32_t range = initial.range_type != 0 ? initial.range_type : vlk::range::kRelative;
    sim.SetWriteObserver([store = options.store, range, hardware = options.hardware](const auto& block) {
        vlk::dt_parameter p;
        p.block = block;
        p.range_type = range;
        p.hardware_type = hardware;
        if (vlk::WriteParameterFile(store, p) != vlk::ParameterFileWrite::Ok)
            std::fprintf(stderr, "relay-sim: cannot write %s\n", store.c_str());
    });
}

int OpenControl(const std::string& path, std::string& error)
{
    if (path.empty())
        return -1;
    if (mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST) {
        error = path + ": " + std::strerror(errno);
        return -2;
    }
    // Read and write, so that the FIFO never reports end of file between writers.
    const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        error = path + ": " + std::strerror(errno);
    return fd < 0 ? -2 : fd;
}

void ReadControl(int fd, std::string& pending, CRelaySimulator& sim)
{
    char buf[256];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        pending.append(buf, static_cast<std::size_t>(n));
    std::size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
        const std::string command = pending.substr(0, end);
        pending.erase(0, end + 1);
        FaultModes modes = sim.fault_modes();
        if (ApplyControlCommand(command, modes))
            sim.SetFaultModes(modes);
        else if (!command.empty())
            std::fprintf(stderr, "relay-sim: unknown command: %s\n", command.c_str());
    }
}

int SignalFd()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGUSR1);
    sigaddset(&signals, SIGCONT);
    if (sigprocmask(SIG_BLOCK, &signals, nullptr) != 0)
        return -1;
    return signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
}

// The speed at which relay-sim itself delays the bytes: a device has a
// speed of its own, a pseudo-terminal none.
std::uint32_t PacedBaud(const SimOptions& options)
{
    return options.device.empty() ? options.baud : 0;
}

// The speed that the line's other side set: a pseudo-terminal's settings
// are those of its slave, which the line server (or a device server) opened.
std::uint32_t LineBaud(const Line& line)
{
    termios tio{};
    if (tcgetattr(line.keep_slave >= 0 ? line.keep_slave : line.fd, &tio) != 0)
        return 0;
    return BaudOfSpeed(cfgetospeed(&tio));
}

// A file that --report or --requests names: lines appended, each flushed at
// once, so that a reader sees every line as soon as it is written.
class CLogFile {
public:
    explicit CLogFile(const std::string& path) : file_(path.empty() ? nullptr : std::fopen(path.c_str(), "a")) {}
    ~CLogFile()
    {
        if (file_ != nullptr)
            std::fclose(file_);
    }
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;
    bool failed(const std::string& path) const { return !path.empty() && file_ == nullptr; }

    void Line(const std::string& text)
    {
        if (file_ == nullptr)
            return;
        std::fprintf(file_, "%s\n", text.c_str());
        std::fflush(file_);
    }

private:
    std::FILE* file_;
};

// --report: one line for each pause seen before a frame.
std::string PauseLine(CPauseMeter::Clock::duration gap, std::uint32_t baud)
{
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(gap).count();
    return "pause " + std::to_string(us) + " baud " + std::to_string(baud);
}

// Serves the line until a signal ends it; the exit status. Bytes read are
// fed to the relay once incoming says they are through the wire.
int Serve(const SimOptions& options, Line& line, CRelaySimulator& sim, int control, int signals,
          CWirePacer& incoming)
{
    CLogFile report(options.report);
    CLogFile requests(options.requests);
    for (const auto& [log, path] : {std::pair{&report, &options.report}, {&requests, &options.requests}}) {
        if (log->failed(*path)) {
            std::fprintf(stderr, "relay-sim: cannot write %s\n", path->c_str());
            return 1;
        }
    }
    sim.SetRequestObserver(
        [&requests](std::uint16_t procedure) { requests.Line("procedure " + std::to_string(procedure)); });
    CPauseMeter meter;
    std::string pending;
    for (;;) {
        pollfd fds[3] = {{line.fd, POLLIN, 0}, {signals, POLLIN, 0}, {control, POLLIN, 0}};
        const int timeout = line.keep_slave >= 0 ? static_cast<int>(vlktools::kStaleExclusiveCheck.count()) : -1;
        if (poll(fds, control >= 0 ? 3 : 2, timeout) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        if (line.keep_slave >= 0 && vlktools::ClearStaleExclusiveUse(line.keep_slave))
            std::fprintf(stderr, "relay-sim: cleared the exclusive use that an ended program left on %s\n",
                         line.path.c_str());
        if (fds[1].revents & POLLIN) {
            signalfd_siginfo info{};
            while (read(signals, &info, sizeof info) == sizeof info) {
                if (info.ssi_signo == SIGCONT) {
                    // A relay that was not running missed what came on its
                    // line meanwhile; it does not act on it afterwards.
                    tcflush(line.fd, TCIFLUSH);
                    continue;
                }
                if (info.ssi_signo != SIGUSR1)
                    return 0;
                FaultModes modes = sim.fault_modes();
                modes.silent = !modes.silent;
                sim.SetFaultModes(modes);
            }
        }
        if (control >= 0 && (fds[2].revents & POLLIN))
            ReadControl(control, pending, sim);
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            std::uint8_t buf[4096];
            const ssize_t n = read(line.fd, buf, sizeof buf);
            if (n > 0) {
                meter.Feed({buf, static_cast<std::size_t>(n)}, CPauseMeter::Clock::now(),
                           [&](CPauseMeter::Clock::duration gap) { report.Line(PauseLine(gap, LineBaud(line))); });
                incoming.WaitThrough(static_cast<std::size_t>(n));
                sim.Feed({buf, static_cast<std::size_t>(n)});
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                std::fprintf(stderr, "relay-sim: the line went away\n");
                return 1;
            }
        }
        if (options.hangup_after != 0 && sim.answers() >= options.hangup_after) {
            WaitAnswerTaken(line);
            return 0;  // the line closes as the process ends: a hang-up
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (const vlk::InfoSwitch info = vlk::FindInfoSwitch(argc, argv); info != vlk::InfoSwitch::None)
        return vlk::AnswerInfoSwitch(info, kUsage);
    SimOptions options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "relay-sim: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    const int signals = SignalFd();
    Line line;
    const int control = OpenControl(options.control, error);
    if (signals < 0 || control == -2 || !OpenLine(options, line, error)) {
        std::fprintf(stderr, "relay-sim: %s\n", error.empty() ? std::strerror(errno) : error.c_str());
        return 1;
    }

    CWirePacer incoming(PacedBaud(options));
    CWirePacer outgoing(PacedBaud(options));
    // Bytes leave together once the last of them would be through, so the
    // other side sees a frame complete when a real line would bring it.
    CRelaySimulator sim(options.program == 21 ? zek::kCallwire8 : zek::kCallwire32,
                        [&](std::span<const std::uint8_t> bytes) {
                            outgoing.WaitThrough(bytes.size());
                            return vlktools::WriteAll(line.fd, bytes, kWriteWait);
                        });
    SetUpServer(options, sim, InitialBlock(options));

    std::printf("%s\n", line.path.c_str());
    std::fflush(stdout);
    if (!options.path_file.empty() && !vlktools::WritePathFile(options.path_file, line.path)) {
        std::fprintf(stderr, "relay-sim: cannot write %s\n", options.path_file.c_str());
        return 1;
    }
    return Serve(options, line, sim, control, signals, incoming);
}
