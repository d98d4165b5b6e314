#pragma once
// Port names that are network serial ports: "rfc2217://HOST:PORT" (Telnet
// with the COM port control option) and "tcp://HOST:PORT" (the line's bytes
// as they are), and both over TLS: "rfc2217s://HOST:PORT", "tcps://HOST:PORT".
// HOST is a name, an IPv4 address or an IPv6 address in brackets ("[::1]");
// PORT is 1 to 65535.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace uartgate {

enum class NetScheme { Tcp, Rfc2217 };

struct NetAddress {
    NetScheme scheme = NetScheme::Tcp;
    bool tls = false;
    std::string host;  // without brackets
    std::uint16_t port = 0;
    std::string name;  // the port name as given, for messages
};

// Whether the name is meant as a network port (it has a "scheme://").
bool IsNetPortName(std::string_view name);

// The address of a network port name; nothing, with the reason in error,
// for a name that is not one of the forms above.
std::optional<NetAddress> ParseNetAddress(std::string_view name, std::string& error);

}  // namespace uartgate
