#include "framehub/outbound_queue.h"

#include <algorithm>

#include "framequeue/frame_deadline.h"

namespace framehub {

namespace {

// What a block needs beyond the time its answer takes, for the server to
// take it in time (the serial line server sends a frame only when the relay
// has it some 20 ms before its caller gives up).
constexpr std::chrono::milliseconds kServerMargin{30};
// The most a block's answer is expected to take when the answers of late
// have been slow: a block with more time left is always handed on.
constexpr std::chrono::milliseconds kMostNeeded{250};

}  // namespace

COutboundQueue::COutboundQueue()
{
    waiting_.reserve(kCapacity);
    in_flight_.reserve(kInFlight);
}

std::uint64_t& COutboundQueue::ServedLocked(std::int32_t client)
{
    auto it = std::find_if(turns_.begin(), turns_.end(), [&](const ClientTurn& t) { return t.client == client; });
    if (it == turns_.end())
        it = turns_.insert(turns_.end(), {client, 0});
    return it->served;
}

COutboundQueue::Clock::duration COutboundQueue::NeededLocked() const
{
    return std::min<Clock::duration>(round_trip_ + kServerMargin, kMostNeeded);
}

void COutboundQueue::FreeOverdueLocked(Clock::time_point now)
{
    std::erase_if(in_flight_, [&](const InFlight& f) { return f.free_at <= now; });
}

void COutboundQueue::DropLateLocked(Clock::time_point now)
{
    const auto needed = NeededLocked();
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (!it->deadline || *it->deadline - now >= needed) {
            ++it;
            continue;
        }
        // Its caller sends again when it gives up: that block is owed the
        // first free place, so that the client keeps its turn.
        const std::int32_t client = it->client;
        std::erase_if(owed_, [&](const Owed& o) { return o.client == client; });
        owed_.insert(owed_.begin(), {client, now});
        it = waiting_.erase(it);
    }
}

bool COutboundQueue::AdmitLocked(std::int32_t client, Clock::time_point now)
{
    std::erase_if(owed_, [&](const Owed& o) { return now - o.refused > kOwedHold; });
    const auto mine = std::find_if(owed_.begin(), owed_.end(), [&](const Owed& o) { return o.client == client; });
    const auto ahead = static_cast<std::size_t>(mine - owed_.begin());
    if (kCapacity - waiting_.size() > ahead) {
        if (mine != owed_.end())
            owed_.erase(mine);
        return true;
    }
    if (mine != owed_.end())
        mine->refused = now;
    else
        owed_.push_back({client, now});
    return false;
}

bool COutboundQueue::Put(std::int32_t client, std::int32_t answer_address, const framequeue::FrameBlock& block,
                         bool notify)
{
    std::optional<Clock::time_point> deadline;
    if (const auto ns = framedeadline::Read(block))
        deadline = framedeadline::FromNs(*ns);
    {
        std::lock_guard lock(guard_);
        const auto now = Clock::now();
        DropLateLocked(now);
        const auto same = std::find_if(waiting_.begin(), waiting_.end(), [&](const Waiting& w) {
            return w.client == client && w.block.address == block.address;
        });
        if (same != waiting_.end()) {
            // A resend, or the next call after one that gave up: it takes
            // the old block's place in the line, and the old one never goes.
            same->answer_address = answer_address;
            same->deadline = deadline;
            same->block = block;
        } else {
            const auto own =
                std::count_if(waiting_.begin(), waiting_.end(), [&](const Waiting& w) { return w.client == client; });
            if (static_cast<std::size_t>(own) >= kPerClient || !AdmitLocked(client, now))
                return false;
            waiting_.push_back({client, answer_address, deadline, ++arrivals_, block});
            ServedLocked(client);
        }
        // The caller hands on what may go at once; when nothing may go now,
        // the taker must learn when a place with the server comes free.
        notify = notify || in_flight_.size() >= kInFlight;
    }
    if (notify)
        changed_.notify_one();
    return true;
}

bool COutboundQueue::TakeLocked(framequeue::FrameBlock& out, Clock::time_point now)
{
    if (holds_ > 0)
        return false;
    FreeOverdueLocked(now);
    if (in_flight_.size() >= kInFlight)
        return false;
    DropLateLocked(now);
    if (waiting_.empty())
        return false;
    // The client served longest ago goes first; of its blocks the oldest.
    auto next = waiting_.begin();
    std::uint64_t next_served = ServedLocked(next->client);
    for (auto it = std::next(waiting_.begin()); it != waiting_.end(); ++it) {
        const std::uint64_t served = ServedLocked(it->client);
        if (served < next_served || (served == next_served && it->arrival < next->arrival)) {
            next = it;
            next_served = served;
        }
    }
    out = next->block;
    const auto free_at = next->deadline.value_or(now + kUnansweredHold);
    in_flight_.push_back({next->answer_address, now, std::min(free_at, now + kUnansweredHold)});
    ServedLocked(next->client) = ++hand_overs_;
    waiting_.erase(next);
    return true;
}

bool COutboundQueue::TakeReady(framequeue::FrameBlock& out)
{
    std::lock_guard lock(guard_);
    return TakeLocked(out, Clock::now());
}

std::optional<COutboundQueue::Clock::time_point> COutboundQueue::NextChangeLocked() const
{
    if (in_flight_.empty())
        return std::nullopt;
    return std::min_element(in_flight_.begin(), in_flight_.end(), [](const InFlight& a, const InFlight& b) {
               return a.free_at < b.free_at;
           })->free_at;
}

bool COutboundQueue::TakeWaiting(framequeue::FrameBlock& out)
{
    std::unique_lock lock(guard_);
    for (;;) {
        if (abort_) {
            abort_ = false;
            return false;
        }
        if (holds_ > 0)
            return false;
        if (TakeLocked(out, Clock::now()))
            return true;
        if (const auto next = NextChangeLocked())
            changed_.wait_until(lock, *next);
        else
            changed_.wait(lock);
    }
}

bool COutboundQueue::AnswerArrived(std::int32_t address, bool notify)
{
    {
        std::lock_guard lock(guard_);
        const auto it = std::find_if(in_flight_.begin(), in_flight_.end(),
                                     [&](const InFlight& f) { return f.answer_address == address; });
        if (it == in_flight_.end())
            return false;
        const auto took = Clock::now() - it->handed;
        round_trip_ = round_trip_ == Clock::duration::zero() ? took : (round_trip_ * 7 + took) / 8;
        in_flight_.erase(it);
    }
    if (notify)
        changed_.notify_one();
    return true;
}

void COutboundQueue::Forget(std::int32_t client)
{
    std::lock_guard lock(guard_);
    std::erase_if(waiting_, [&](const Waiting& w) { return w.client == client; });
    std::erase_if(turns_, [&](const ClientTurn& t) { return t.client == client; });
    std::erase_if(owed_, [&](const Owed& o) { return o.client == client; });
}

void COutboundQueue::Abort()
{
    {
        std::lock_guard lock(guard_);
        abort_ = true;
    }
    changed_.notify_all();
}

void COutboundQueue::ClearAbort()
{
    std::lock_guard lock(guard_);
    abort_ = false;
}

void COutboundQueue::Hold()
{
    {
        std::lock_guard lock(guard_);
        ++holds_;
    }
    changed_.notify_all();
}

void COutboundQueue::Release()
{
    std::lock_guard lock(guard_);
    if (holds_ > 0)
        --holds_;
}

std::size_t COutboundQueue::Count() const
{
    std::lock_guard lock(guard_);
    return waiting_.size();
}

}  // namespace framehub
