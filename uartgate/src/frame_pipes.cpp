#include "uartgate/frame_pipes.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "framequeue/frame_pipe.h"

namespace uartgate {

CFramePipes::CFramePipes(CSerialCore& core) : core_(core), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CFramePipes::~CFramePipes()
{
    stopping_ = true;
    Wake();
    std::thread reader;
    {
        std::lock_guard lock(lock_);
        reader = std::move(reader_);
    }
    if (reader.joinable())
        reader.join();
}

void CFramePipes::Wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_.get(), &one, sizeof one);
}

vlk::UniqueFd CFramePipes::Open(std::int32_t id, ClientOwner caller)
{
    if (wake_.get() < 0)
        return vlk::UniqueFd();
    const auto [near_end, far_end] = framepipe::MakePair();
    if (near_end < 0)
        return vlk::UniqueFd();
    auto end = std::make_shared<const vlk::UniqueFd>(near_end);
    vlk::UniqueFd far(far_end);
    {
        std::lock_guard lock(lock_);
        try {
            if (!reader_.joinable())
                reader_ = std::thread(&CFramePipes::ReadLoop, this);
        } catch (const std::system_error&) {
            return vlk::UniqueFd();
        }
        pipes_.push_back({id, caller, end});
    }
    if (!core_.AttachPipe(id, end, caller)) {
        std::lock_guard lock(lock_);
        std::erase_if(pipes_, [&](const Pipe& p) { return p.end == end; });
        return vlk::UniqueFd();
    }
    Wake();
    return far;
}

bool CFramePipes::Drain(const Pipe& pipe)
{
    for (;;) {
        FrameBlock block;
        switch (framepipe::Receive(pipe.end->get(), block)) {
        case framepipe::ReceiveResult::Block:
            core_.SendFrame(pipe.id, block, pipe.owner);
            break;
        case framepipe::ReceiveResult::Malformed:
            break;
        case framepipe::ReceiveResult::Nothing:
            return true;
        case framepipe::ReceiveResult::Ended:
            return false;
        }
    }
}

void CFramePipes::ReadLoop()
{
    std::vector<Pipe> pipes;
    std::vector<pollfd> polled;
    while (!stopping_) {
        {
            std::lock_guard lock(lock_);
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
        std::vector<std::shared_ptr<const vlk::UniqueFd>> ended;
        for (std::size_t i = 0; i < pipes.size(); ++i) {
            if (polled[i + 1].revents != 0 && !Drain(pipes[i]))
                ended.push_back(pipes[i].end);
        }
        if (ended.empty())
            continue;
        std::lock_guard lock(lock_);
        std::erase_if(pipes_, [&](const Pipe& p) {
            return std::find(ended.begin(), ended.end(), p.end) != ended.end();
        });
    }
}

}  // namespace uartgate
