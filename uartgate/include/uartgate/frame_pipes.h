#pragma once
// The serial line server's frame pipes (framequeue/frame_pipe.h): for each
// client that opened one, the server keeps one end of a socket pair. What
// arrives on it goes to the line as SendFrame takes it; the frames for the
// client are pushed to it by CSerialCore (DeliverReceived).
//
// Threads: Open on the thread that serves the bus; one reader thread, started
// with the first pipe, polls every pipe and a wake-up descriptor and calls
// CSerialCore::SendFrame. The pipe lock guards the list of pipes; it is a
// leaf, held only to change or copy the list, never while the reader calls
// the core. The destructor wakes and joins the reader; it must not run
// under a lock of the core.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/unique_fd.h"
#include "uartgate/serial_core.h"

namespace uartgate {

class CFramePipes {
public:
    explicit CFramePipes(CSerialCore& core);
    ~CFramePipes();
    CFramePipes(const CFramePipes&) = delete;
    CFramePipes& operator=(const CFramePipes&) = delete;

    // A new pipe for the client that the caller registered: the far end,
    // for the caller to take over; an invalid descriptor when the client is
    // unknown or no pipe could be made.
    vlk::UniqueFd Open(std::int32_t id, ClientOwner caller);

private:
    struct Pipe {
        std::int32_t id;
        ClientOwner owner;
        std::shared_ptr<const vlk::UniqueFd> end;  // shared with the client record
    };

    void ReadLoop();
    // Reads what waits on the pipe; false when the pipe has ended.
    bool Drain(const Pipe& pipe);
    void Wake();

    CSerialCore& core_;
    vlk::UniqueFd wake_;  // an eventfd
    std::atomic<bool> stopping_{false};
    std::mutex lock_;  // the pipe lock: guards pipes_ and reader_; a leaf
    std::vector<Pipe> pipes_;
    std::thread reader_;
};

}  // namespace uartgate
