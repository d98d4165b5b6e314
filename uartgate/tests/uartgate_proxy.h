#pragma once
// A client-side proxy of the serial line server's automation object.

#include <sdbus-c++/sdbus-c++.h>

#include "dbus/bus_frame.h"
#include "dbus/uartgate_application_proxy.h"
#include "framequeue/frame_block.h"

namespace uartgate::test {

inline constexpr char kServerBusName[] = "VLK_ZEK_Serial.Application";
inline constexpr char kServerObjectPath[] = "/Application";

using vlkbus::BusFrame;

class UartgateProxy : public sdbus::ProxyInterfaces<VLK_ZEK_Serial::Application_proxy> {
public:
    explicit UartgateProxy(sdbus::IConnection& connection)
        : ProxyInterfaces(connection, kServerBusName, kServerObjectPath)
    {
        registerProxy();
    }
    ~UartgateProxy() { unregisterProxy(); }
};

// A frame block in its bus form, with the type word and size given.
inline BusFrame MakeBusFrame(const FrameBlock& block, std::uint16_t type_word = vlkbus::kFrameTypeWord,
                             std::size_t size = kFrameBlockSize)
{
    const auto bytes = block.ToBytes();
    std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    data.resize(size, 0);
    return BusFrame(type_word, data);
}

}  // namespace uartgate::test
