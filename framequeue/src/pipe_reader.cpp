/*
 * Serves many pipes from one thread, which works on its own copy of the pipe list. Add and Remove
 * change the shared list under the lock, then write to the eventfd so that the loop's poll returns
 * and the list is copied afresh. Readable pipes are drained in turns through the handler, and one
 * that has ended is removed by the loop itself.
 */
#include "framequeue/pipe_reader.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "framequeue/frame_pipe.h"

namespace framepipe {

PipeReader::PipeReader(Handler handler, std::optional<std::uint8_t> malformed_verdict)
    : handler_(std::move(handler)),
      malformed_verdict_(malformed_verdict),
      wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

PipeReader::~PipeReader()
{
    stopping_ = true;
    Wake();
    std::thread reader;
    {
        std::lock_guard lock(lock_);
        // Joined outside the lock, because the loop needs that lock to copy the list and to remove
        // a pipe.
        reader = std::move(reader_);
    }
    if (reader.joinable())
        reader.join();
}

void PipeReader::Wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_.get(), &one, sizeof one);
}

bool PipeReader::Add(std::int32_t id, pid_t owner, std::shared_ptr<const vlk::UniqueFd> end)
{
    if (wake_.get() < 0)
        return false;
    {
        std::lock_guard lock(lock_);
        try {
            if (!reader_.joinable())
                reader_ = std::thread(&PipeReader::ReadLoop, this);
        } catch (const std::system_error&) {
            return false;
        }
        std::erase_if(pipes_, [&](const Pipe& p) {
            if (p.id != id)
                return false;
            Shut(p.end->get());  // the reader's copy may still be polled: it ends there
            return true;
        });
        pipes_.push_back({id, owner, std::move(end)});
    }
    Wake();
    return true;
}

void PipeReader::Remove(const std::shared_ptr<const vlk::UniqueFd>& end)
{
    {
        std::lock_guard lock(lock_);
        // Matched by the end, not the id: if Add has meanwhile put in a new pipe for the id, that
        // one stays.
        std::erase_if(pipes_, [&](const Pipe& p) { return p.end == end; });
    }
    Wake();
}

bool PipeReader::Drain(const Pipe& pipe)
{
    // A turn per pipe: a peer that sends without pause holds up no other pipe.
    constexpr int kMessagesPerTurn = 64;
    for (int taken = 0; taken < kMessagesPerTurn; ++taken) {
        framequeue::FrameBlock block;
        switch (Receive(pipe.end->get(), block)) {
        case ReceiveResult::Block:
            if (const auto verdict = handler_(pipe.id, pipe.owner, block);
                verdict && !SendVerdict(pipe.end->get(), *verdict))
                return false;
            break;
        case ReceiveResult::Malformed:
            if (malformed_verdict_ && !SendVerdict(pipe.end->get(), *malformed_verdict_))
                return false;
            break;
        case ReceiveResult::Nothing:
            return true;
        case ReceiveResult::Ended:
            return false;
        }
    }
    // What is left stays readable, so the next poll returns at once: of 100 waiting messages, 64
    // go now and 36 next time.
    return true;
}

void PipeReader::ReadLoop()
{
    std::vector<Pipe> pipes;
    std::vector<pollfd> polled;
    while (!stopping_) {
        {
            std::lock_guard lock(lock_);
            // The copy shares ownership of each end, so none is closed while the loop polls it
            // without the lock.
            pipes = pipes_;
        }
        polled.assign(1, pollfd{wake_.get(), POLLIN, 0});
        for (const Pipe& pipe : pipes)
            polled.push_back({pipe.end->get(), POLLIN, 0});
        if (::poll(polled.data(), polled.size(), -1) < 0 && errno != EINTR)
            return;
        if (polled[0].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(wake_.get(), &count, sizeof count);
        }
        for (std::size_t i = 0; i < pipes.size(); ++i) {
            // Entry 0 is the eventfd, so pipe i sits at i + 1. A hang-up sets revents unasked,
            // which brings ended pipes here.
            if (polled[i + 1].revents != 0 && !Drain(pipes[i]))
                Remove(pipes[i].end);
        }
    }
}

}  // namespace framepipe
