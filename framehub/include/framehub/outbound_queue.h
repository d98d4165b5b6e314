#pragma once
// The blocks that wait for one server, shared fairly between the clients.
//
// At most kCapacity blocks wait in all (the frame queue's bound), at most
// kPerClient of one client. A block of a client that has one waiting for the
// same frame address already takes that one's place (a resend, or the next
// call of a caller that gave up): the old one is never sent. Of the blocks
// that wait, the next one to go is that of the client served longest ago
// (round robin between the clients that have blocks waiting). When all
// places are taken the block is refused, and its client is owed a place:
// the places that come free go to the owed clients in the order they were
// refused, as long as each comes back within kOwedHold of its last
// refusal (a claim of a client that went quiet ends soon); meanwhile
// others are refused. So no client is refused for ever
// while others are served, however many there are.
//
// Only kInFlight blocks are with the server at a time, so that the blocks
// wait here, where they are shared fairly, and not in the server's own
// queue: a place there is free again when the server's answer to that
// block's answer address arrives, or else when its caller gives up.
//
// A block whose caller has given up (framequeue/frame_deadline.h), or that
// could not be answered before then, is dropped and never handed on (its
// client is owed the first free place, for the block its caller sends
// next); so are the blocks of a client that leaves the server (Forget).
//
// While a call to the server that was asked for before a block is still to
// be made (a mapping the block needs), blocks are held: none is taken until
// every hold is released (Hold, Release).
//
// Threads: any thread may call; one mutex (a leaf, the queue guard) guards
// everything, and only TakeWaiting waits. Nothing allocates while blocks
// come and go but the records of a client's first block and of refused
// clients (while their number grows).

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "framequeue/frame_block.h"

namespace framehub {

class COutboundQueue {
public:
    static constexpr std::size_t kCapacity = 20;
    static constexpr std::size_t kPerClient = 4;
    static constexpr std::size_t kInFlight = 2;
    // How long a block without a deadline holds its place with the server
    // when no answer comes: the client library's time-out.
    static constexpr std::chrono::milliseconds kUnansweredHold{1000};
    // How long a refused client keeps its claim on the next free place.
    static constexpr std::chrono::milliseconds kOwedHold{300};

    COutboundQueue();

    // Queues (or replaces) the client's block; false when it was refused.
    // `answer_address` is the address of the answer the block asks for.
    // With `notify` a waiting TakeWaiting is woken.
    bool Put(std::int32_t client, std::int32_t answer_address, const framequeue::FrameBlock& block, bool notify);
    // The next block for the server when it may take one now; false when
    // none waits or kInFlight are with the server.
    bool TakeReady(framequeue::FrameBlock& out);
    // As TakeReady, but waits for a block that may go; false without a
    // block when an abort was requested (used up by this call) or while a
    // hold stands.
    bool TakeWaiting(framequeue::FrameBlock& out);
    // The server answered at this address: the oldest block with the server
    // that asked for it gives up its place. True when one did (a waiting
    // block may go now); with `notify` a waiting TakeWaiting is woken then.
    bool AnswerArrived(std::int32_t address, bool notify);
    // The client's blocks go unsent and its turn is forgotten.
    void Forget(std::int32_t client);

    void Abort();
    // Withdraws an abort that no taker has seen, before a taker starts again.
    void ClearAbort();
    // Holds every block back until as many Release calls came; a waiting
    // TakeWaiting returns false at once.
    void Hold();
    void Release();
    // Blocks waiting (not those with the server).
    std::size_t Count() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Waiting {
        std::int32_t client = 0;
        std::int32_t answer_address = 0;
        std::optional<Clock::time_point> deadline;
        std::uint64_t arrival = 0;
        framequeue::FrameBlock block;
    };
    struct InFlight {
        std::int32_t answer_address = 0;
        Clock::time_point handed;
        Clock::time_point free_at;
    };
    struct Owed {
        std::int32_t client = 0;
        Clock::time_point refused;
    };
    struct ClientTurn {
        std::int32_t client = 0;
        std::uint64_t served = 0;  // the number of the hand-over that served it last; 0 never
    };

    // Under the guard.
    bool TakeLocked(framequeue::FrameBlock& out, Clock::time_point now);
    // Whether a client without a place may take a free one now; a client
    // that may not is owed one.
    bool AdmitLocked(std::int32_t client, Clock::time_point now);
    void FreeOverdueLocked(Clock::time_point now);
    void DropLateLocked(Clock::time_point now);
    std::uint64_t& ServedLocked(std::int32_t client);
    // The time a block needs from the hand-over to its answer, as last seen.
    Clock::duration NeededLocked() const;
    std::optional<Clock::time_point> NextChangeLocked() const;

    mutable std::mutex guard_;  // the queue guard: guards every field below; a leaf
    std::condition_variable changed_;
    std::vector<Waiting> waiting_;     // at most kCapacity, reserved once
    std::vector<InFlight> in_flight_;  // at most kInFlight, reserved once
    std::vector<ClientTurn> turns_;    // one per client that sent a block
    std::vector<Owed> owed_;           // refused clients, in the order of their first refusal
    std::uint64_t arrivals_ = 0;
    std::uint64_t hand_overs_ = 0;
    Clock::duration round_trip_{};     // hand-over to answer, smoothed
    std::size_t holds_ = 0;
    bool abort_ = false;
};

}  // namespace framehub
