#include "testsupport/ser2net.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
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

std::uint16_t FreeLoopbackPort(const std::vector<std::uint16_t>& not_these)
{
    for (int tries = 0; tries < 100; ++tries) {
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
            break;
        const std::uint16_t port = ntohs(address.sin_port);
        if (std::find(not_these.begin(), not_these.end(), port) == not_these.end())
            return port;
    }
    throw std::runtime_error("no free port on 127.0.0.1");
}

std::optional<fs::path> Ser2net::Program()
{
    for (const char* path : kProgramPaths) {
        if (access(path, X_OK) == 0)
            return fs::path(path);
    }
    return std::nullopt;
}

TlsIdentity MakeSelfSignedIdentity(const fs::path& folder, const std::string& name)
{
    const TlsIdentity identity{folder / (name + "-key.pem"), folder / (name + "-cert.pem")};
    const auto made = Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                           "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                           identity.key.string(), "-out", identity.certificate.string()});
    if (made.status != 0)
        throw std::runtime_error("openssl cannot make a certificate: " + made.err);
    return identity;
}

namespace {

// One connection of the configuration: the accepter's gensio stack up to
// the TCP port, the device at the rate.
void WriteConnection(std::ostream& yaml, const std::string& name, const std::string& stack, std::uint16_t port,
                     const std::string& device, std::uint32_t baud)
{
    // kickolduser: a client that connects again after a fault takes the
    // device from its own connection that ser2net has not seen end yet;
    // chardelay off: the relay's answers go out as they come, as the user
    // guide advises for a relay's port.
    yaml << "connection: &" << name << "\n"
         << "  accepter: " << stack << "tcp,127.0.0.1," << port << "\n"
         << "  connector: serialdev," << device << "," << baud << "n81,local\n"
         << "  options:\n    kickolduser: true\n    chardelay: false\n";
}

}  // namespace

Ser2net::Ser2net(const fs::path& folder, const std::string& device, std::uint32_t rfc2217_baud,
                 std::optional<TlsIdentity> tls)
    : config_(folder / "ser2net.yaml"), log_(folder / "ser2net.log")
{
    // Ports that were free, each another.
    std::vector<std::uint16_t> ports;
    for (int i = 0; i < (tls ? 4 : 2); ++i)
        ports.push_back(FreeLoopbackPort(ports));
    rfc2217_port_ = ports[0];
    tcp_port_ = ports[1];
    std::ofstream yaml(config_);
    WriteConnection(yaml, "rfc2217", "telnet(rfc2217),", rfc2217_port_, device, rfc2217_baud);
    WriteConnection(yaml, "raw", "", tcp_port_, device, 19200);
    if (tls) {
        rfc2217s_port_ = ports[2];
        tcps_port_ = ports[3];
        const std::string ssl =
            "ssl(key=" + tls->key.string() + ",cert=" + tls->certificate.string() + "),";
        WriteConnection(yaml, "rfc2217s", "telnet(rfc2217)," + ssl, rfc2217s_port_, device, rfc2217_baud);
        WriteConnection(yaml, "raws", ssl, tcps_port_, device, 19200);
    }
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
