// A private dbus-daemon with its own service folder, so that tests exercise
// D-Bus activation for real without touching the user's session bus.
#include "testsupport/testsupport.h"

#include "spawn.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace testsupport {
namespace {

// The descriptor number as the daemon sees it: Spawn puts the pipe's write end there, and
// --print-address names the same number.
constexpr int kAddressFd = 3;
// How long the daemon gets to end on SIGTERM before it is killed.
constexpr std::chrono::seconds kDaemonStopBound{10};

// Escapes text for element content only; quotes stay as they are, so the result does not suit an
// attribute value. Going character by character keeps the ampersand of an inserted entity from
// being escaped again.
std::string XmlEscape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

void WriteConfig(const std::filesystem::path& file, const std::filesystem::path& socket_dir,
                 const std::filesystem::path& services_dir)
{
    std::ofstream out(file);
    out << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <keep_umask/>\n"
           "  <listen>unix:tmpdir=" << XmlEscape(socket_dir.string()) << "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <servicedir>" << XmlEscape(services_dir.string()) << "</servicedir>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           // As a desktop's session bus allows: the daemon's own default of
           // 256 connections a user is less than 128 links in one process take.
           "  <limit name=\"max_connections_per_user\">100000</limit>\n"
           "  <limit name=\"max_completed_connections\">100000</limit>\n"
           "</busconfig>\n";
    // Flushing here brings out a write error, such as a full disk, before the daemon is started on
    // a truncated configuration.
    if (!out.flush())
        throw std::runtime_error("PrivateBus: cannot write " + file.string());
}

// Reads the first line that the daemon prints on fd, within the bound.
std::string ReadAddress(int fd, std::chrono::milliseconds bound)
{
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // The address may arrive in pieces, so they are gathered until a newline shows up. A poll that
    // times out or is interrupted comes back to the deadline check, which ends the loop with an
    // empty string.
    while (line.find('\n') == std::string::npos) {
        const int left = detail::RemainingMs(deadline);
        if (left == 0)
            return {};
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, left) <= 0)
            continue;
        char buf[256];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // End of file: no writer holds the pipe any more, so the daemon ended or closed it without
        // printing a full line.
        if (n == 0)
            return {};
        if (n > 0)
            line.append(buf, static_cast<size_t>(n));
    }
    return line.substr(0, line.find('\n'));
}

// Calls one method of the bus daemon on a short-lived connection of its own.
template <typename Result>
std::optional<Result> AskBusDaemon(const std::string& address, const char* method, const std::string& name)
{
    // Every bus error becomes nullopt, so a caller cannot tell a daemon that is gone from a
    // refused request, such as the process id of a name nobody owns.
    try {
        auto connection = sdbus::createSessionBusConnectionWithAddress(address);
        auto proxy = sdbus::createProxy(*connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
        Result result{};
        proxy->callMethod(method).onInterface("org.freedesktop.DBus").withArguments(name).storeResultsTo(result);
        return result;
    } catch (const sdbus::Error&) {
        return std::nullopt;
    }
}

// Reaps the child on either path, so no zombie stays behind; call it once for each daemon.
void StopDaemon(pid_t pid)
{
    ::kill(pid, SIGTERM);
    if (!detail::AwaitExit(pid, std::chrono::steady_clock::now() + kDaemonStopBound))
        detail::KillAndReap(pid);
}

}  // namespace

PrivateBus::PrivateBus(const std::filesystem::path& services_dir)
{
    // The service folder exists before the daemon starts, so activation files can be written there
    // at any later time.
    std::filesystem::create_directories(services_dir);
    const auto config = dir_.path() / "session.conf";
    WriteConfig(config, dir_.path(), services_dir);

    int address_pipe[2];
    detail::MakePipe(address_pipe);
    try {
        pid_ = detail::Spawn({"dbus-daemon", "--config-file=" + config.string(), "--nofork",
                              "--print-address=" + std::to_string(kAddressFd)},
                             {}, {{kAddressFd, address_pipe[1]}});
    } catch (...) {
        ::close(address_pipe[0]);
        ::close(address_pipe[1]);
        throw;
    }
    ::close(address_pipe[1]);
    // This process has already closed its own write end. Otherwise a daemon that dies early would
    // never cause an end of file, and the read would last the full 20 seconds.
    address_ = ReadAddress(address_pipe[0], std::chrono::seconds(20));
    ::close(address_pipe[0]);
    if (address_.empty()) {
        // The destructor does not run when the constructor throws, so the daemon has to be stopped
        // here.
        StopDaemon(pid_);
        throw std::runtime_error("PrivateBus: dbus-daemon printed no address");
    }
    // An unset variable leaves old_address_ empty, which tells the destructor to unset it again
    // rather than set it to an empty string.
    if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        old_address_ = old;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

// The old address is back before the daemon ends, and the folder with its socket and configuration
// is removed only afterwards, with dir_.
PrivateBus::~PrivateBus()
{
    if (old_address_)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", old_address_->c_str(), 1);
    else
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    StopDaemon(pid_);
}

bool PrivateBus::NameHasOwner(const std::string& name) const
{
    // A failed query counts as no owner, so a wait for a name to vanish also ends when the daemon
    // itself is gone.
    return AskBusDaemon<bool>(address_, "NameHasOwner", name).value_or(false);
}

std::optional<pid_t> PrivateBus::NameOwnerPid(const std::string& name) const
{
    // The bus reports the id as an unsigned 32-bit number, and the result type must match that for
    // the reply to be read.
    if (auto pid = AskBusDaemon<uint32_t>(address_, "GetConnectionUnixProcessID", name))
        return static_cast<pid_t>(*pid);
    return std::nullopt;
}

}  // namespace testsupport
