#include "testsupport/ser2net.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgramPaths[] = {"/usr/sbin/ser2net", "/usr/bin/ser2net"};

// Whether a socket listens on 127.0.0.1:port (from /proc/net/tcp, so that
// no probing connection makes ser2net open the device).
bool ListensOnLoopback(std::uint16_t port)
{
    char local[32];
    std::snprintf(local, sizeof local, "0100007F:%04X", port);
    std::ifstream table("/proc/net/tcp");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, address, remote, state;
        fields >> slot >> address >> remote >> state;
        if (address == local && state == "0A")
            return true;
    }
    return false;
}

}  // namespace

std::uint16_t FreeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    if (fd >= 0)
        close(fd);
    if (!bound)
        throw std::runtime_error("no free port on 127.0.0.1");
    return ntohs(address.sin_port);
}

std::optional<fs::path> Ser2net::Program()
{
    for (const char* path : kProgramPaths) {
        if (access(path, X_OK) == 0)
            return fs::path(path);
    }
    return std::nullopt;
}

Ser2net::Ser2net(const fs::path& folder, const std::string& device, std::uint32_t rfc2217_baud)
    : config_(folder / "ser2net.yaml"),
      log_(folder / "ser2net.log"),
      rfc2217_port_(FreeLoopbackPort()),
      tcp_port_(FreeLoopbackPort())
{
    if (tcp_port_ == rfc2217_port_)
        tcp_port_ = FreeLoopbackPort();
    // kickolduser: a client that connects again after a fault takes the
    // device from its own connection that ser2net has not seen end yet.
    std::ofstream yaml(config_);
    yaml << "connection: &rfc2217\n"
         << "  accepter: telnet(rfc2217),tcp,127.0.0.1," << rfc2217_port_ << "\n"
         << "  connector: serialdev," << device << "," << rfc2217_baud << "n81,local\n"
         << "  options:\n    kickolduser: true\n"
         << "connection: &raw\n"
         << "  accepter: tcp,127.0.0.1," << tcp_port_ << "\n"
         << "  connector: serialdev," << device << ",19200n81,local\n"
         << "  options:\n    kickolduser: true\n";
    if (!yaml.flush())
        throw std::runtime_error("cannot write " + config_.string());
    Start();
}

Ser2net::~Ser2net()
{
    if (process_) {
        process_->Signal(SIGTERM);
        if (!process_->Wait(std::chrono::seconds(5)))
            Kill();
    }
}

void Ser2net::Kill()
{
    if (!process_)
        return;
    process_->Signal(SIGKILL);
    process_->Wait(std::chrono::seconds(10));
    process_.reset();
}

void Ser2net::Start()
{
    const auto program = Program();
    if (!program)
        throw std::runtime_error("ser2net is not installed");
    // -n: in the foreground, so that its process id is ours to stop; -u: no
    // UUCP lock files, which an ordinary user cannot write.
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{program->string(), "-n", "-u", "-c", config_.string(), "-P",
                                 (config_.parent_path() / "ser2net.pid").string()},
        std::vector<std::string>{}, config_.parent_path() / "ser2net.out", log_);
    if (!WaitUntil([&] { return ListensOnLoopback(rfc2217_port_) && ListensOnLoopback(tcp_port_); },
                   std::chrono::seconds(20))) {
        std::ifstream log(log_);
        throw std::runtime_error("ser2net does not listen: " +
                                 std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()));
    }
}

}  // namespace testsupport
