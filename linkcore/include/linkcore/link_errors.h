#pragma once
// Results of Transmit that the link itself produces. They lie above the
// server status codes (1..15) and the device client's own codes, so the
// client can hand them on unchanged without a clash.

#include <cstdint>

namespace linkcore {

inline constexpr std::uint32_t kLinkNoBus = 16;                // no session bus connection
inline constexpr std::uint32_t kLinkHubUnreachable = 17;       // frame hub not running and not startable,
                                                               // or a call to it failed or timed out
inline constexpr std::uint32_t kLinkRegistrationRefused = 18;  // the hub answered false to a registration step
inline constexpr std::uint32_t kLinkFrameRefused = 19;         // the hub answered false to CDSendFrame
inline constexpr std::uint32_t kLinkNoRequest = 20;            // Transmit without a request buffer
inline constexpr std::uint32_t kLinkNotOpen = 21;              // Transmit before OpenLink or after CloseLink

}  // namespace linkcore
