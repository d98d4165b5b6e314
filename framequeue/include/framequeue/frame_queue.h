#pragma once
// Bounded rings of fixed-size elements that move blocks between threads.
// The ring is allocated with the queue and never allocates again; a producer
// never waits (a full ring drops the element) and only a taker waits, and
// only while the ring is empty. One slot always stays free, so a ring of
// Slots elements holds at most Slots - 1.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "framequeue/frame_block.h"

namespace framequeue {

template <typename Element, std::size_t Slots>
class BoundedRing {
public:
    static constexpr std::size_t kCapacity = Slots - 1;

    // Copies the element in; false (element dropped) when kCapacity are waiting.
    bool Put(const Element& element)
    {
        {
            std::lock_guard lock(guard_);
            if (count_ == kCapacity)
                return false;
            slots_[write_] = element;
            write_ = (write_ + 1) % Slots;
            ++count_;
        }
        not_empty_.notify_one();
        return true;
    }

    // Copies the oldest element out; false at once when none is waiting.
    bool Take(Element& out)
    {
        std::lock_guard lock(guard_);
        return TakeLocked(out);
    }

    // As Take, but waits while the ring is empty. False without an element
    // when an abort was requested (the request is used up by this call).
    bool TakeWaiting(Element& out)
    {
        std::unique_lock lock(guard_);
        for (;;) {
            if (abort_) {
                abort_ = false;
                return false;
            }
            if (TakeLocked(out))
                return true;
            not_empty_.wait(lock);
        }
    }

    // Waits while the ring is empty and takes nothing: true once an element
    // waits, false when an abort was requested (used up as by TakeWaiting).
    bool WaitNotEmpty()
    {
        std::unique_lock lock(guard_);
        for (;;) {
            if (abort_) {
                abort_ = false;
                return false;
            }
            if (count_ > 0)
                return true;
            not_empty_.wait(lock);
        }
    }

    // Makes a waiting (or the next) TakeWaiting or WaitNotEmpty return false once.
    void Abort()
    {
        {
            std::lock_guard lock(guard_);
            abort_ = true;
        }
        not_empty_.notify_all();
    }

    // Withdraws an abort request that no taker has seen, before a taker starts again.
    void ClearAbort()
    {
        std::lock_guard lock(guard_);
        abort_ = false;
    }

    std::size_t Count() const
    {
        std::lock_guard lock(guard_);
        return count_;
    }

private:
    bool TakeLocked(Element& out)
    {
        if (count_ == 0)
            return false;
        out = slots_[read_];
        read_ = (read_ + 1) % Slots;
        --count_;
        return true;
    }

    mutable std::mutex guard_;            // guards every field below
    std::condition_variable not_empty_;   // signalled by Put and Abort
    std::array<Element, Slots> slots_{};
    std::size_t read_ = 0;
    std::size_t write_ = 0;
    std::size_t count_ = 0;
    bool abort_ = false;
};

// 21 slots, at most 20 waiting: the queue of frame blocks and of tagged answers.
template <typename Element>
using CFrameQueue = BoundedRing<Element, 21>;

// 1025 slots, at most 1024 bytes waiting: the serial line's receive ring.
using CByteQueue = BoundedRing<std::uint8_t, 1025>;

}  // namespace framequeue
