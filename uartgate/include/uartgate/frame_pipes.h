#pragma once
// The serial line server's frame pipes (framequeue/frame_pipe.h): for each
// client that opened one, the server keeps one end of a socket pair. What
// arrives on it goes to the line as SendFrame takes it (from the pipes'
// reader thread, framequeue/pipe_reader.h); the frames for the client are
// pushed to it by CSerialCore (DeliverReceived).
//
// Threads: Open on the thread that serves the bus; the reader thread calls
// only CSerialCore::SendFrame, which writes the block to an idle line on
// that thread (the pipes wait meanwhile, at most one exchange's write) or
// queues it. The destructor joins the reader; it must not run under a lock
// of the core, and a write under way ends with the port's close.

#include <cstdint>

#include "framequeue/pipe_reader.h"
#include "platform/unique_fd.h"
#include "uartgate/serial_core.h"

namespace uartgate {

class CFramePipes {
public:
    explicit CFramePipes(CSerialCore& core);

    // A new pipe for the client that the caller registered, in place of the
    // one it had (which ends): the far end, for the caller to take over; an
    // invalid descriptor when the client is unknown or no pipe could be
    // made. The pipe ends when the client is removed.
    vlk::UniqueFd Open(std::int32_t id, ClientOwner caller);

private:
    CSerialCore& core_;
    framepipe::PipeReader reader_;
};

}  // namespace uartgate
