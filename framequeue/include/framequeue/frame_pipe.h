#pragma once
// The frame pipe: a local socket pair (SOCK_SEQPACKET) between the frame hub
// and the serial line server, one end passed over the bus as a unix fd. Each
// message is one 1032-byte frame block: requests from the hub to the line,
// answers pushed from the line to the hub, without the bus daemon between
// them and without a receive call. The automation methods stay for every
// other caller; both programs take the pipe only when both offer it, and
// VLK_FAST_PATH=off in the environment turns it off in either of them.

#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "framequeue/frame_block.h"

namespace framepipe {

inline constexpr char kSwitchVariable[] = "VLK_FAST_PATH";

// True unless VLK_FAST_PATH is "off" or "0".
inline bool Enabled()
{
    const char* value = std::getenv(kSwitchVariable);
    if (value == nullptr)
        return true;
    const std::string_view text(value);
    return text != "off" && text != "0";
}

// Both ends of a new pipe, or {-1, -1}. The ends close on exec.
inline std::pair<int, int> MakePair()
{
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return {-1, -1};
    return {ends[0], ends[1]};
}

enum class SendResult { Sent, Full, Broken };

// Sends one block without waiting: Full when the peer has not read enough
// yet (the block is dropped, as a full queue drops it), Broken when the
// peer is gone.
inline SendResult Send(int fd, const framequeue::FrameBlock& block)
{
    for (;;) {
        const ssize_t sent = ::send(fd, &block, sizeof block, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent == static_cast<ssize_t>(sizeof block))
            return SendResult::Sent;
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS))
            return SendResult::Full;
        return SendResult::Broken;
    }
}

// The one-byte answer to a request on a request pipe: 1 taken, 0 refused.
inline bool SendVerdict(int fd, std::uint8_t verdict)
{
    for (;;) {
        const ssize_t sent = ::send(fd, &verdict, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent == 1)
            return true;
        if (sent < 0 && errno == EINTR)
            continue;
        return false;
    }
}

// Waits up to timeout_ms for the verdict on a request; none when it did not
// come (the peer went away or is stuck).
inline std::optional<bool> ReceiveVerdict(int fd, int timeout_ms)
{
    pollfd polled{fd, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&polled, 1, timeout_ms);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        std::uint8_t verdict = 0;
        const ssize_t got = ::recv(fd, &verdict, 1, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != 1)
            return std::nullopt;
        return verdict != 0;
    }
}

enum class WaitResult { Readable, Woken, Failed };

// Waits for a message on the pipe or for the wake descriptor (an eventfd
// that the owner sets to stop the waiting thread); a wake is taken off the
// eventfd and comes first.
inline WaitResult WaitForPipe(int pipe, int wake)
{
    pollfd polled[2] = {{wake, POLLIN, 0}, {pipe, POLLIN, 0}};
    for (;;) {
        if (::poll(polled, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return WaitResult::Failed;
        }
        if (polled[0].revents != 0) {
            std::uint64_t wakes = 0;
            [[maybe_unused]] const ssize_t got = ::read(wake, &wakes, sizeof wakes);
            return WaitResult::Woken;
        }
        if (polled[1].revents != 0)
            return WaitResult::Readable;
    }
}

enum class ReceiveResult { Block, Malformed, Nothing, Ended };

// Whether the peer has closed its end (or the pipe was shut down here):
// the only end of a pipe. A zero-length message reads as 0 bytes too.
inline bool PeerClosed(int fd)
{
    pollfd polled{fd, POLLRDHUP, 0};
    return ::poll(&polled, 1, 0) != 0 && (polled.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Takes one message without waiting. Block: a whole block is in `out`;
// Malformed: a message of another size, also of none (taken off the pipe);
// Nothing: none waits; Ended: the peer closed its end or the pipe broke.
inline ReceiveResult Receive(int fd, framequeue::FrameBlock& out)
{
    for (;;) {
        framequeue::FrameBlock block;
        const ssize_t got = ::recv(fd, &block, sizeof block, MSG_DONTWAIT | MSG_TRUNC);
        if (got == static_cast<ssize_t>(sizeof block)) {
            out = block;
            return ReceiveResult::Block;
        }
        if (got > 0)
            return ReceiveResult::Malformed;
        if (got == 0)
            return PeerClosed(fd) ? ReceiveResult::Ended : ReceiveResult::Malformed;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return ReceiveResult::Nothing;
        return ReceiveResult::Ended;
    }
}

// Ends a pipe from this side: the peer reads its end, and a reader of this
// end (framequeue/pipe_reader.h) sees it ended and lets it go, which closes
// it. For a pipe that is replaced or whose client is removed.
inline void Shut(int fd)
{
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

}  // namespace framepipe
