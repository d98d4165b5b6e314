#pragma once
// The real ser2net as a serial device server in front of a device (relay-
// sim's pseudo-terminal), on 127.0.0.1 only: a telnet(rfc2217) accepter and
// a raw tcp accepter, and with a key and certificate both again over TLS,
// each on a port that was free when the object was made, configured by a
// YAML file in the given folder. Started at once,
// stopped by its process id; Kill and Start stand for a device server that
// dies and comes back on the same ports. No GoogleTest here: a step that
// fails throws std::runtime_error.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/testsupport.h"

namespace testsupport {

// A TCP port on 127.0.0.1 on which nothing listens now, none of not_these.
std::uint16_t FreeLoopbackPort(const std::vector<std::uint16_t>& not_these = {});

// A private key and its certificate (PEM files) for ser2net's TLS accepters.
struct TlsIdentity {
    std::filesystem::path key;
    std::filesystem::path certificate;
};

// A new self-signed certificate for 127.0.0.1 (name, and address in its
// subject alternative names), made with the openssl program in folder,
// its files named after name.
TlsIdentity MakeSelfSignedIdentity(const std::filesystem::path& folder, const std::string& name);

class Ser2net {
public:
    // The installed program; nothing when ser2net is not installed.
    static std::optional<std::filesystem::path> Program();

    // rfc2217_baud is the device's speed in the configuration of the
    // rfc2217 accepter (what a client's RFC 2217 setting must change), the
    // raw accepter's is 19200.
    Ser2net(const std::filesystem::path& folder, const std::string& device, std::uint32_t rfc2217_baud = 9600,
            std::optional<TlsIdentity> tls = std::nullopt);
    ~Ser2net();
    Ser2net(const Ser2net&) = delete;
    Ser2net& operator=(const Ser2net&) = delete;

    std::string Rfc2217Url() const { return "rfc2217://127.0.0.1:" + std::to_string(rfc2217_port_); }
    std::string TcpUrl() const { return "tcp://127.0.0.1:" + std::to_string(tcp_port_); }
    // With a TLS identity only.
    std::string Rfc2217sUrl() const { return "rfc2217s://127.0.0.1:" + std::to_string(rfc2217s_port_); }
    std::string TcpsUrl() const { return "tcps://127.0.0.1:" + std::to_string(tcps_port_); }

    // Ends it with SIGKILL (its connections are reset) and reaps it.
    void Kill();
    // Starts it (again) and waits until both accepters listen.
    void Start();

private:
    std::filesystem::path config_;
    std::filesystem::path log_;
    std::uint16_t rfc2217_port_;
    std::uint16_t tcp_port_;
    std::uint16_t rfc2217s_port_ = 0;
    std::uint16_t tcps_port_ = 0;
    std::unique_ptr<ChildProcess> process_;
};

}  // namespace testsupport
