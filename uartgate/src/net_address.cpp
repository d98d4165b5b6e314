#include "uartgate/net_address.h"

#include <algorithm>
#include <charconv>

namespace uartgate {

namespace {

struct SchemeName {
    std::string_view prefix;
    NetScheme scheme;
    bool tls;
};
constexpr SchemeName kSchemes[] = {
    {"rfc2217://", NetScheme::Rfc2217, false},
    {"tcp://", NetScheme::Tcp, false},
    {"rfc2217s://", NetScheme::Rfc2217, true},
    {"tcps://", NetScheme::Tcp, true},
};

bool IsHostChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

bool IsIpv6Char(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

}  // namespace

bool IsNetPortName(std::string_view name)
{
    return name.find("://") != std::string_view::npos;
}

std::optional<NetAddress> ParseNetAddress(std::string_view name, std::string& error)
{
    NetAddress address;
    address.name = std::string(name);
    std::string_view rest;
    for (const SchemeName& s : kSchemes) {
        if (name.starts_with(s.prefix)) {
            address.scheme = s.scheme;
            address.tls = s.tls;
            rest = name.substr(s.prefix.size());
            break;
        }
    }
    // Empty both when no scheme matched and when nothing follows the scheme.
    if (rest.empty()) {
        error = address.name +
                ": not a network port (rfc2217://HOST:PORT or tcp://HOST:PORT, rfc2217s:// or tcps:// over TLS)";
        return std::nullopt;
    }
    std::string_view host;
    std::string_view port;
    if (rest.starts_with('[')) {
        const auto close = rest.find(']');
        // With ']' as the last character, close + 1 equals the size and substr gives an empty
        // view, not an exception.
        if (close == std::string_view::npos || rest.substr(close + 1, 1) != ":") {
            error = address.name + ": an IPv6 address is written [ADDRESS]:PORT";
            return std::nullopt;
        }
        host = rest.substr(1, close - 1);
        port = rest.substr(close + 2);
        if (host.empty() || !std::all_of(host.begin(), host.end(), IsIpv6Char)) {
            error = address.name + ": no IPv6 address in the brackets";
            return std::nullopt;
        }
    } else {
        // The last colon splits, so "::1:80" gives the host "::1", which IsHostChar refuses: IPv6
        // needs brackets.
        const auto colon = rest.rfind(':');
        if (colon == std::string_view::npos) {
            error = address.name + ": the port number is missing (HOST:PORT)";
            return std::nullopt;
        }
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostChar)) {
            error = address.name + ": no host name or address before the port number";
            return std::nullopt;
        }
    }
    unsigned number = 0;
    // The end check refuses "80x", ec an overflow.
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
    if (port.empty() || ec != std::errc() || end != port.data() + port.size() || number == 0 || number > 65535) {
        error = address.name + ": the port number is 1 to 65535";
        return std::nullopt;
    }
    address.host = std::string(host);
    address.port = static_cast<std::uint16_t>(number);
    return address;
}

}  // namespace uartgate
