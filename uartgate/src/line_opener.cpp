/*
 * Opens ports on a thread of its own, one request at a time in the order asked. A new request is
 * queued before the core is told to cancel, so the loop finds it next. Requests still queued at
 * destruction are dropped without a call to done.
 */
#include "uartgate/line_opener.h"

#include "uartgate/serial_core.h"

namespace uartgate {

// The thread starts here, so thread_ must be declared after the members that Loop uses.
CLineOpener::CLineOpener(CSerialCore& core) : core_(core), thread_(&CLineOpener::Loop, this) {}

CLineOpener::~CLineOpener()
{
    {
        std::lock_guard lock(lock_);
        stopping_ = true;
    }
    wake_.notify_one();
    core_.CancelOpen();
    thread_.join();
}

void CLineOpener::Open(std::uint16_t baud_rate, std::uint16_t port_index, Done done)
{
    {
        std::lock_guard lock(lock_);
        queue_.push_back({baud_rate, port_index, std::move(done)});
    }
    core_.CancelOpen();
    wake_.notify_one();
}

void CLineOpener::Loop()
{
    for (;;) {
        Request request;
        {
            std::unique_lock lock(lock_);
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            request = std::move(queue_.front());
            queue_.pop_front();
        }
        std::string error;
        const bool opened = core_.OpenPort(request.baud_rate, request.port_index, error);
        request.done(opened, error);
    }
}

}  // namespace uartgate
