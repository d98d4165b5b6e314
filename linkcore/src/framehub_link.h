#pragma once
// CFramehubLink: the link behind NewCommLinkWin. It registers as a client of
// the frame hub over the D-Bus session bus ("VLK_Framehub.Application",
// object "/Application"), starting the hub by D-Bus activation when nobody
// owns the name, and carries each request frame as the data of a 1032-byte
// frame block at the request address. Its receive side (CLinkReceiver,
// link_receiver.h) keeps the data of the blocks at the answer address as
// pending answers, in order.
//
// Threads and locks:
// - the caller's thread (serialised by the client's call mutex) runs
//   OpenLink, AllocateRequest, Transmit, AwaitAnswer, FetchAnswer,
//   DiscardAnswer and CloseLink on the caller connection;
// - the receive side's thread has a bus connection of its own and calls
//   CDReceiveFrame, then AnswerArrived on the notification target.
// Lock order: bus_mutex_ before the receive side's locks (the pipe lock,
// the answer slots' lock; leaves); none is held while the receive thread
// is joined or AnswerArrived is called. AwaitAnswer takes no bus_mutex_.
//
// The fast path (framequeue/frame_pipe.h): once registered, the link asks a
// hub that offers it for an answer pipe (CDOpenFramePipe); the hub then
// pushes the link's blocks there, and the receive side reads them there in
// place of the event and CDReceiveFrame: the caller's own thread while it
// waits for its answer, the receive thread otherwise. The caller's thread
// writes requests to a request pipe and reads the hub's one-byte verdict,
// CDSendFrame's result. A pipe that ends (a hub that went away) leaves the
// link on its event and CDSendFrame until the next registration.
//
// Every D-Bus call is bounded (kCallTimeout, kActivationTimeout), so an unreachable hub gives
// an error code (linkcore/link_errors.h) and never hangs. When the hub
// refuses a frame or a call to it fails, Transmit registers the client anew
// once and resends: a hub that was restarted (and forgot its clients) works
// again on the next operation. A refusal on the request pipe is the hub's
// verdict on the frame alone (the pipe of a restarted hub ends) and is
// returned at once.
//
// Names: the client id is the process id (22 bits) and a link number
// (8 bits); an id that the hub refuses because another process holds it
// makes the link take its next free number. The event is
// "linkcore-<pid>-<16 random hex digits>", created exclusively, and another
// random name is tried when one exists already; the link removes it on
// every close, and the first link of a process removes the events that
// killed processes left (vlk::NamedEvent::RemoveStale).

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "framequeue/frame_block.h"
#include "hub_proxy.h"
#include "link_receiver.h"
#include "linkcore/comm_link.h"
#include "platform/unique_fd.h"


namespace vlk {
class NamedEvent;
}

namespace linkcore {

inline constexpr std::chrono::milliseconds kActivationTimeout{25000};  // starting the hub until it owns its name

class CFramehubLink final : public CCommLinkWin {
public:
    // Null when 256 links of this process are alive.
    static std::unique_ptr<CFramehubLink> Create();
    ~CFramehubLink() override;
    CFramehubLink(const CFramehubLink&) = delete;
    CFramehubLink& operator=(const CFramehubLink&) = delete;

    // Registers the client (CDNewClient, CDSetEventName, one CDAddMapping
    // with request = first, answer = second, destination = device, comm
    // type = service). False when that failed; Transmit tries again.
    bool OpenLink(const char* client_name, const char* service, const char* device,
                  std::uint16_t first_number, std::uint16_t second_number) override;
    // CDRemMapping, CDRemClient, stops the receive thread, removes the event.
    bool CloseLink() override;

    // The pending answer, moved into a buffer of the caller's: it stays
    // valid until the next FetchAnswer on this link, whatever arrives.
    const std::uint8_t* FetchAnswer(std::uint16_t& length) override;
    void DiscardAnswer() override;
    // On the answer pipe: reads it on the caller's thread (CLinkReceiver).
    void AwaitAnswer(std::int64_t monotonic_ns) override;

    std::uint32_t Transmit() override;
    std::uint8_t* AllocateRequest(std::uint16_t byte_count) override;
    // Stamped on the request's block (framequeue/frame_deadline.h), so that
    // the hub and the serial line server drop it once the caller gave up.
    void SetDeadline(std::int64_t monotonic_ns) override;

private:
    struct CallerBus;  // the caller connection and its proxies

    explicit CFramehubLink(std::uint8_t number);

    std::uint32_t RegisterLocked();
    // CDNewClient under this link's id, or under the next free ids when the
    // hub refuses it; false when none was taken. Throws sdbus::Error.
    bool NewClientLocked();
    bool TakeNextNumberLocked();
    std::uint32_t CompleteRegistrationLocked();
    std::uint32_t RegisterAgainLocked(bool& registered_anew);
    std::uint32_t EnsureBusLocked();
    std::uint32_t EnsureHubRunningLocked();
    std::uint32_t EnsureEventLocked();
    std::uint32_t SendLocked();
    void DropBusLocked();

    // Asks the hub for an answer pipe; without one the event serves.
    void OpenPipeLocked();

    std::uint8_t number_;                 // guarded by bus_mutex_ once the link is open
    std::atomic<std::int32_t> client_id_;  // written under bus_mutex_, read by the receive thread too

    // Set by OpenLink before the receive thread starts, then read only.
    std::string client_name_;
    std::string service_;
    std::string device_;
    std::int32_t request_address_ = 0;
    std::int32_t answer_address_ = 0;

    std::mutex bus_mutex_;  // guards the caller bus, registered_, the number, the request and the event handle
    std::unique_ptr<CallerBus> bus_;
    bool opened_ = false;
    bool registered_ = false;
    std::array<std::uint8_t, framequeue::kFrameDataSize> request_{};
    std::uint16_t request_length_ = 0;
    bool request_ready_ = false;
    std::optional<std::int64_t> deadline_ns_;  // of the next request; none: the block carries none
    std::unique_ptr<vlk::NamedEvent> event_;  // created by the link; kept until the receive thread has ended
    vlk::UniqueFd request_pipe_;              // the caller's thread only, under bus_mutex_

    CLinkReceiver receiver_;  // its own locks; started with the event
};

}  // namespace linkcore
