#pragma once
// The eleven kinds of communication server the hub knows. A kind's position
// in the table is its server index; stored mappings and the default mapping
// are such indexes.

#include <array>
#include <cstdint>

#include "framequeue/frame_block.h"

namespace framehub {

// How a server's methods are called.
enum class DispatchLayout {
    None,      // "No server": nothing is ever called
    A,         // NewClient, RemClient, AddMapping(id, request, answer, comm type, destination), ...
    B,         // as A, but AddMapping(id, destination, comm type, request, answer)
    C,         // the serial line server's own interface (ZEKNewClient, ...)
    LoopBack,  // only AddMapping(id, destination, request, answer)
};

// Which proxy class stands for the kind.
enum class ProxyKind {
    NoServer,   // does nothing
    Normal,     // workers, proxy mapping list with reference counts
    LoopBack,   // mapping calls only, no workers
    InProcess,  // workers, a counter of entries; connects by activation only
};

// How the last withdrawal of an entry reaches the server.
enum class Withdrawal {
    ConnectOnly,  // connect the mapping connection; if that fails, keep running
    StartFirst,   // start the proxy, then connect; stop in any case once empty
};

struct ServerKind {
    const char* prog_id;          // bus name, and interface name of layouts A and B
    std::uint32_t display_text;   // text number of the display name
    int icon_registered;          // row icon when the name is registered
    int icon_unregistered;        // row icon when it is not
    DispatchLayout layout;
    ProxyKind proxy;
    Withdrawal withdrawal;
};

inline constexpr int kServerCount = 11;
inline constexpr int kNoServerIndex = 0;
inline constexpr int kLineServerIndex = 6;

inline constexpr std::array<ServerKind, kServerCount> kServerKinds{{
    {"", 601, 0, 0, DispatchLayout::None, ProxyKind::NoServer, Withdrawal::ConnectOnly},
    {"VLK_CanServer.Application", 600, 1, 2, DispatchLayout::A, ProxyKind::Normal, Withdrawal::ConnectOnly},
    {"VLK_SocketServer.Application", 602, 3, 4, DispatchLayout::B, ProxyKind::Normal, Withdrawal::StartFirst},
    {"VLK_SerialServer.Application", 603, 5, 6, DispatchLayout::B, ProxyKind::Normal, Withdrawal::StartFirst},
    {"VLK_ModemServer.Application", 604, 7, 8, DispatchLayout::B, ProxyKind::Normal, Withdrawal::StartFirst},
    {"VLK_Serial_CSP.Application", 605, 9, 10, DispatchLayout::B, ProxyKind::Normal, Withdrawal::StartFirst},
    {"VLK_ZEK_Serial.Application", 606, 11, 12, DispatchLayout::C, ProxyKind::Normal, Withdrawal::ConnectOnly},
    {"VLK_LoopBack.Application", 607, 13, 14, DispatchLayout::LoopBack, ProxyKind::LoopBack, Withdrawal::ConnectOnly},
    {"VLK_SerialBaseServer.Application", 608, 15, 16, DispatchLayout::C, ProxyKind::InProcess, Withdrawal::ConnectOnly},
    {"VLK_SerialToTcpIpServer.Application", 609, 17, 18, DispatchLayout::B, ProxyKind::Normal, Withdrawal::StartFirst},
    {"VLK_CAN2TcpIpServer.Application", 111, 19, 20, DispatchLayout::A, ProxyKind::Normal, Withdrawal::StartFirst},
}};

constexpr bool IsServerIndex(std::int64_t index)
{
    return index >= 0 && index < kServerCount;
}

// The longest payload that a server of the kind carries: a serial line's
// frame for the serial line servers (layout C), the whole block otherwise.
// A longer block is refused before it is queued.
constexpr std::uint32_t MaxPayload(const ServerKind& kind)
{
    return kind.layout == DispatchLayout::C ? framequeue::kMaxLinePayload
                                            : static_cast<std::uint32_t>(framequeue::kFrameDataSize);
}

}  // namespace framehub
