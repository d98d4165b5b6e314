#pragma once
// A middle point between the chain and the floor: the bench itself as a
// client of the serial line server, as the frame hub is one (ZEKNewClient,
// ZEKSetEventName, one ZEKAddMapping, ZEKSendFrame, a wait on its named
// event, ZEKReceiveFrame until it answers false), without the hub and
// linkcore in between. It shows how the chain's overhead divides between the
// serial line server and the rest.

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dbus/clients.h"
#include "framequeue/frame_block.h"
#include "platform/events.h"

namespace bench {

// Where the time of one exchange went, in ms: the ZEKSendFrame call, the
// wait for the event (the line: preamble, pause, frame, relay-sim's answer,
// the server's receive and decoder threads), the ZEKReceiveFrame call.
struct ExchangePhases {
    double send_ms = 0;
    double wait_ms = 0;
    double fetch_ms = 0;
};

class CSerialServerClient {
public:
    // Registers at the server on the bus at bus_address with the address
    // pair (request, request + 1); throws std::runtime_error when refused.
    CSerialServerClient(const std::string& bus_address, std::int32_t request_address);
    ~CSerialServerClient();
    CSerialServerClient(const CSerialServerClient&) = delete;
    CSerialServerClient& operator=(const CSerialServerClient&) = delete;

    // Sends the frame and waits up to timeout for the answer address.
    bool Exchange(std::span<const std::uint8_t> request, std::chrono::milliseconds timeout,
                  framequeue::FrameBlock& answer);

    // The phases of every exchange that got an answer, oldest first.
    const std::vector<ExchangePhases>& phases() const { return phases_; }

private:
    bool TakeAnswer(framequeue::FrameBlock& answer);

    const std::int32_t id_;
    const std::int32_t request_address_;
    const std::string event_name_;
    std::unique_ptr<vlk::NamedEvent> event_;
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<vlkbus::SerialClient> server_;
    std::vector<ExchangePhases> phases_;
};

}  // namespace bench
