#pragma once
// The serial line server's automation object as its tests call it.

#include <sdbus-c++/sdbus-c++.h>

#include "dbus/clients.h"

namespace uartgate::test {

inline constexpr const char* kServerBusName = vlkbus::kSerialName;

using vlkbus::BusFrame;
using UartgateProxy = vlkbus::SerialClient;

// A frame block in its bus form, with the type word and size given.
inline BusFrame MakeBusFrame(const framequeue::FrameBlock& block, std::uint16_t type_word = framequeue::kFrameTypeWord,
                             std::size_t size = framequeue::kFrameBlockSize)
{
    const auto bytes = block.ToBytes();
    std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    data.resize(size, 0);
    return BusFrame(type_word, data);
}

}  // namespace uartgate::test
