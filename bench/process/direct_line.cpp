/*
 * Sends a request through the line codec in the caller's thread and pairs it with its answer by
 * address alone. The codec calls back into WriteFrameBytes to send, and into DeliverReceived for
 * frames decoded from the bytes that ReadLoop feeds it. Both directions meet in answers_, where
 * Exchange waits.
 */
#include "direct_line.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "uartgate/serial_core.h"

namespace bench {

namespace {

constexpr std::uint32_t kBaudRate = 19200;
// Answers kept for callers that have not come for them; older ones go.
constexpr std::size_t kMaxWaitingAnswers = 64;

}  // namespace

CDirectLine::CDirectLine(const std::string& device)
{
    uartgate::CSerialPort::Failure failure;
    port_ = uartgate::CSerialPort::Open(device, kBaudRate, failure);
    if (!port_)
        throw std::runtime_error("cannot open " + device + ": " + std::strerror(failure.error));
    // Started last, because ReadLoop uses port_ at once and a throw above must leave no running
    // thread behind.
    reader_ = std::thread([this] { ReadLoop(); });
}

CDirectLine::~CDirectLine()
{
    // The join below returns only once Read reports something other than Data, so the port is
    // closed first.
    port_->Close();
    reader_.join();
}

bool CDirectLine::Exchange(std::int32_t address, std::span<const std::uint8_t> request,
                           std::chrono::milliseconds timeout, framequeue::FrameBlock& answer)
{
    if (request.size() > uartgate::kMaxSendLength)
        return false;
    framequeue::FrameBlock stale;
    // Drops late answers to an earlier exchange that timed out; a request at 100 would otherwise
    // take an old frame at 101 as its own.
    while (TakeAnswer(address + 1, stale)) {
    }
    framequeue::FrameBlock block;
    block.address = address;
    block.length = static_cast<std::uint32_t>(request.size());
    std::copy(request.begin(), request.end(), block.data.begin());
    if (!codec_.SendBlock(block))
        return false;

    std::unique_lock lock(answers_lock_);
    const auto arrived = [&] {
        return std::any_of(answers_.begin(), answers_.end(),
                           [&](const framequeue::FrameBlock& b) { return b.address == address + 1; });
    };
    if (!answered_.wait_for(lock, timeout, arrived))
        return false;
    // TakeAnswer locks the same non-recursive mutex, so holding it here would deadlock.
    lock.unlock();
    return TakeAnswer(address + 1, answer);
}

bool CDirectLine::TakeAnswer(std::int32_t address, framequeue::FrameBlock& answer)
{
    std::lock_guard lock(answers_lock_);
    const auto it = std::find_if(answers_.begin(), answers_.end(),
                                 [&](const framequeue::FrameBlock& b) { return b.address == address; });
    if (it == answers_.end())
        return false;
    answer = *it;
    answers_.erase(it);
    return true;
}

void CDirectLine::DeliverReceived(const framequeue::FrameBlock& block)
{
    {
        std::lock_guard lock(answers_lock_);
        // At 64 waiting frames the oldest goes, so unclaimed ones cannot pile up.
        if (answers_.size() == kMaxWaitingAnswers)
            answers_.erase(answers_.begin());
        answers_.push_back(block);
    }
    // Wakes all waiters, since each looks for a different address.
    answered_.notify_all();
}

// Written as the serial line server writes a frame.
bool CDirectLine::WriteFrameBytes(std::span<const std::uint8_t> bytes)
{
    return uartgate::CSerialCore::WriteWithPreamble(*port_, bytes);
}

void CDirectLine::ReadLoop()
{
    std::array<std::uint8_t, 1024> buffer;
    std::size_t count = 0;
    while (port_->Read(buffer, count) == uartgate::CSerialPort::ReadResult::Data) {
        for (std::size_t i = 0; i < count; ++i)
            codec_.FeedByte(buffer[i]);
    }
}

}  // namespace bench
