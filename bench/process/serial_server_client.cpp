/*
 * Plays one client of the serial line server and splits each answered exchange into three timed
 * phases. The constructor registers id, event name and address mapping, Exchange sends a block,
 * sleeps on the event and fetches through TakeAnswer, and the destructor deregisters. Client id
 * and event name both come from the process id, so two objects in one process would share them.
 */
#include "serial_server_client.h"

#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace bench {

CSerialServerClient::CSerialServerClient(const std::string& bus_address, std::int32_t request_address)
    : id_(static_cast<std::int32_t>(getpid())),
      request_address_(request_address),
      event_name_("bench-serial-client-" + std::to_string(getpid())),
      event_(vlk::NamedEvent::CreateOrOpen(event_name_)),
      connection_(sdbus::createSessionBusConnectionWithAddress(bus_address)),
      server_(std::make_unique<vlkbus::SerialClient>(*connection_))
{
    if (!event_ || !server_->ZEKNewClient(id_, "bench") || !server_->ZEKSetEventName(id_, event_name_) ||
        !server_->ZEKAddMapping(id_, "RPC_DSP", request_address_, request_address_ + 1))
        throw std::runtime_error("the serial line server refused the bench as a client");
}

CSerialServerClient::~CSerialServerClient()
{
    // An sdbus::Error leaving a destructor would terminate the process; caught here, the unlink
    // below still runs.
    try {
        server_->ZEKRemoveClient(id_);
    } catch (const sdbus::Error&) {
        // The server may be gone already.
    }
    vlk::NamedEvent::Unlink(event_name_);
}

bool CSerialServerClient::Exchange(std::span<const std::uint8_t> request, std::chrono::milliseconds timeout,
                                   framequeue::FrameBlock& answer)
{
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    };
    framequeue::FrameBlock block;
    // An answer left from an earlier exchange, say one that came after its timeout, would
    // otherwise pass for this request's.
    while (TakeAnswer(block)) {
    }
    block = framequeue::FrameBlock{};
    block.address = request_address_;
    block.length = static_cast<std::uint32_t>(request.size());
    std::copy(request.begin(), request.end(), block.data.begin());
    const auto start = Clock::now();
    if (!server_->ZEKSendFrame(id_, vlkbus::ToBusFrame(block)))
        return false;
    const auto sent = Clock::now();
    // Fixed once, so wake-ups that bring no frame do not extend the wait.
    const auto deadline = sent + timeout;
    for (;;) {
        // The cast truncates: 0.9 ms left becomes 0 and counts as timed out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || !event_->WaitFor(left))
            return false;
        const auto signalled = Clock::now();
        // The first block is the answer; what may follow is drained before the next request.
        if (TakeAnswer(answer)) {
            // With sent at 0.4, signalled at 12.4 and fetched at 12.9 ms after start, this stores
            // 0.4, 12.0 and 0.5.
            phases_.push_back({ms(start, sent), ms(sent, signalled), ms(signalled, Clock::now())});
            return true;
        }
    }
}

// The oldest block waiting at the server for this client; only answers to
// this client's request address are delivered to it.
bool CSerialServerClient::TakeAnswer(framequeue::FrameBlock& answer)
{
    const auto [got, frame] = server_->ZEKReceiveFrame(id_);
    return got && vlkbus::FromBusFrame(frame, answer);
}

}  // namespace bench
