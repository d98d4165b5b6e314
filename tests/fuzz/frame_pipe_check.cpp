// Messages of any sizes on a frame pipe, also of none: each one read is a
// block when it has exactly the block's size, with its bytes, else it is
// malformed, and a zero-length one never reads as the pipe's end; the pipes'
// reader answers each message once, in order: a block with its handler's
// verdict, any other message with the refusing one.
//
// Input: messages, each a size (two bytes, little-endian, taken modulo
// kLongest + 1; 0xFFFF for a whole block) and that many bytes from what
// follows (zeros past the input's end), at most kMessages of them.

#include <sys/socket.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "framequeue/frame_pipe.h"
#include "framequeue/pipe_reader.h"
#include "fuzz_checks.h"

namespace fuzzcheck {

namespace {

constexpr std::size_t kMessages = 24;
constexpr std::size_t kLongest = 1100;
constexpr int kVerdictWaitMs = 10000;

struct Pair {
    vlk::UniqueFd near;
    vlk::UniqueFd far;
};

Pair MakePipe()
{
    const auto [a, b] = framepipe::MakePair();
    return {vlk::UniqueFd(a), vlk::UniqueFd(b)};
}

std::vector<std::vector<std::uint8_t>> Messages(Input input)
{
    std::vector<std::vector<std::uint8_t>> out;
    std::size_t pos = 0;
    while (pos + 2 <= input.size() && out.size() < kMessages) {
        const std::size_t word = input[pos] | (input[pos + 1] << 8);
        pos += 2;
        const std::size_t size = word == 0xFFFF ? framequeue::kFrameBlockSize : word % (kLongest + 1);
        std::vector<std::uint8_t> message(size);
        for (std::size_t i = 0; i < size && pos < input.size(); ++i)
            message[i] = input[pos++];
        out.push_back(std::move(message));
    }
    return out;
}

// The reader's verdict on a block: taken for an odd address.
std::uint8_t VerdictOn(const framequeue::FrameBlock& block)
{
    return static_cast<std::uint8_t>(block.address & 1);
}

// One pipe read by framepipe::Receive, one by a reader thread, both kept
// for every input (a new reader thread per input would cost most of the time).
struct Pipes {
    Pair plain = MakePipe();
    Pair read = MakePipe();
    framepipe::PipeReader reader{
        [](std::int32_t, pid_t, const framequeue::FrameBlock& block) -> std::optional<std::uint8_t> {
            return VerdictOn(block);
        },
        0};
    bool ready = false;

    Pipes()
    {
        auto end = std::make_shared<const vlk::UniqueFd>(read.near.release());
        ready = plain.near.get() >= 0 && end->get() >= 0 && reader.Add(1, 0, end);
    }
};

bool SendMessage(int fd, const std::vector<std::uint8_t>& message)
{
    return ::send(fd, message.data(), message.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(message.size());
}

}  // namespace

std::string CheckFramePipe(Input input)
{
    static Pipes pipes;
    if (!pipes.ready)
        return "no pipe or reader could be made";
    const auto messages = Messages(input);
    for (const auto& message : messages) {
        if (!SendMessage(pipes.plain.far.get(), message))
            return "a message could not be sent";
        framequeue::FrameBlock block;
        const framepipe::ReceiveResult got = framepipe::Receive(pipes.plain.near.get(), block);
        if (message.size() == framequeue::kFrameBlockSize) {
            const auto bytes = block.ToBytes();
            if (got != framepipe::ReceiveResult::Block || !std::equal(message.begin(), message.end(), bytes.begin()))
                return "a whole block was not read as the block it is";
        } else if (got != framepipe::ReceiveResult::Malformed) {
            return got == framepipe::ReceiveResult::Ended ? "a message of another size ended the pipe"
                                                          : "a message of another size was not malformed";
        }
    }
    framequeue::FrameBlock none;
    if (framepipe::Receive(pipes.plain.near.get(), none) != framepipe::ReceiveResult::Nothing)
        return "more was read than was sent";

    for (const auto& message : messages) {
        if (!SendMessage(pipes.read.far.get(), message))
            return "a message could not be sent to the reader";
    }
    for (const auto& message : messages) {
        const auto verdict = framepipe::ReceiveVerdict(pipes.read.far.get(), kVerdictWaitMs);
        if (!verdict)
            return "a message got no verdict";
        bool expected = false;
        if (message.size() == framequeue::kFrameBlockSize) {
            framequeue::FrameBlock block;
            block.FromBytes(message);
            expected = VerdictOn(block) != 0;
        }
        if (*verdict != expected)
            return "a message got the wrong verdict";
    }
    std::uint8_t extra = 0;
    if (::recv(pipes.read.far.get(), &extra, 1, MSG_DONTWAIT) >= 0)
        return "the reader gave more verdicts than messages";
    return {};
}

}  // namespace fuzzcheck
