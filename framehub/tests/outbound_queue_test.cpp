// The hub's outbound queue: what goes to the server, in which order, and
// what never goes.

#include "framehub/outbound_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "framequeue/frame_deadline.h"

namespace {

using framehub::COutboundQueue;
using namespace std::chrono_literals;

constexpr std::int32_t kRequest = 100;
constexpr std::int32_t kAnswer = 101;

// A block of the client with its mark in the first data byte and, when
// given, a deadline so far from now.
framequeue::FrameBlock Block(std::uint8_t mark, std::optional<std::chrono::milliseconds> left = std::nullopt,
                 std::int32_t address = kRequest)
{
    framequeue::FrameBlock block;
    block.address = address;
    block.length = 1;
    block.data[0] = mark;
    if (left)
        framedeadline::Stamp(block, framedeadline::NowNs() + std::chrono::nanoseconds(*left).count());
    return block;
}

// Takes what may go now and lets the server answer each at once.
std::vector<std::uint8_t> Drain(COutboundQueue& queue)
{
    std::vector<std::uint8_t> marks;
    framequeue::FrameBlock out;
    while (queue.TakeReady(out)) {
        marks.push_back(out.data[0]);
        queue.AnswerArrived(kAnswer, false);
    }
    return marks;
}

TEST(OutboundQueue, ServesTheClientsInTurnSoThatAFloodingClientSlowsOnlyItself)
{
    COutboundQueue queue;
    // Client 1 has four blocks waiting (its bound) before 2 and 3 send one each.
    for (std::uint8_t i = 0; i < 4; ++i)
        ASSERT_TRUE(queue.Put(1, kAnswer, Block(10 + i, std::nullopt, kRequest + 2 * i), false));
    EXPECT_FALSE(queue.Put(1, kAnswer, Block(14, std::nullopt, kRequest + 8), false)) << "over its bound";
    ASSERT_TRUE(queue.Put(2, kAnswer, Block(20), false));
    ASSERT_TRUE(queue.Put(3, kAnswer, Block(30), false));
    EXPECT_EQ(Drain(queue), (std::vector<std::uint8_t>{10, 20, 30, 11, 12, 13}));
}

TEST(OutboundQueue, AResendTakesThePlaceOfTheClientsWaitingBlock)
{
    COutboundQueue queue;
    ASSERT_TRUE(queue.Put(1, kAnswer, Block(1), false));
    ASSERT_TRUE(queue.Put(2, kAnswer, Block(2), false));
    ASSERT_TRUE(queue.Put(1, kAnswer, Block(3), false));
    EXPECT_EQ(queue.Count(), 2u);
    // The resend keeps the first block's turn; the first block never goes.
    EXPECT_EQ(Drain(queue), (std::vector<std::uint8_t>{3, 2}));
}

TEST(OutboundQueue, OnlyTwoBlocksAreWithTheServerUntilItAnswersOrTheirCallersGiveUp)
{
    COutboundQueue queue;
    for (std::int32_t client = 1; client <= 3; ++client)
        ASSERT_TRUE(queue.Put(client, kAnswer, Block(static_cast<std::uint8_t>(client), 50ms), false));
    framequeue::FrameBlock out;
    ASSERT_TRUE(queue.TakeReady(out));
    ASSERT_TRUE(queue.TakeReady(out));
    EXPECT_FALSE(queue.TakeReady(out)) << "a third block went before an answer";
    EXPECT_FALSE(queue.AnswerArrived(kAnswer + 2, false)) << "an answer nobody asked for freed a place";
    EXPECT_TRUE(queue.AnswerArrived(kAnswer, false));
    ASSERT_TRUE(queue.TakeReady(out));
    EXPECT_EQ(out.data[0], 3);
    // No answer: the places come free when the callers give up.
    ASSERT_TRUE(queue.Put(4, kAnswer, Block(4, 5000ms), false));
    EXPECT_FALSE(queue.TakeReady(out));
    ASSERT_TRUE(queue.TakeWaiting(out));
    EXPECT_EQ(out.data[0], 4);
}

TEST(OutboundQueue, BlocksWhoseCallersGaveUpOrLeftAreNeverHandedOn)
{
    COutboundQueue queue;
    ASSERT_TRUE(queue.Put(1, kAnswer, Block(1, -1ms), false));
    ASSERT_TRUE(queue.Put(2, kAnswer, Block(2, 5000ms), false));
    ASSERT_TRUE(queue.Put(3, kAnswer, Block(3, 5000ms), false));
    ASSERT_TRUE(queue.Put(4, kAnswer, Block(4), false));
    queue.Forget(3);
    EXPECT_EQ(Drain(queue), (std::vector<std::uint8_t>{2, 4}));
}

TEST(OutboundQueue, AFullQueueRefusesAndGivesTheFreePlacesToTheRefusedClientsInTurn)
{
    COutboundQueue queue;
    for (std::int32_t client = 1; client <= 20; ++client)
        ASSERT_TRUE(queue.Put(client, kAnswer, Block(static_cast<std::uint8_t>(client)), false));
    EXPECT_FALSE(queue.Put(21, kAnswer, Block(21), false));
    EXPECT_FALSE(queue.Put(22, kAnswer, Block(22), false));
    EXPECT_EQ(queue.Count(), 20u);

    framequeue::FrameBlock out;
    ASSERT_TRUE(queue.TakeReady(out));
    // The free place is 21's: 22 and a newcomer are refused until 21 took it.
    EXPECT_FALSE(queue.Put(23, kAnswer, Block(23), false));
    EXPECT_FALSE(queue.Put(22, kAnswer, Block(22), false));
    EXPECT_TRUE(queue.Put(21, kAnswer, Block(21), false));
    queue.AnswerArrived(kAnswer, false);
    ASSERT_TRUE(queue.TakeReady(out));
    EXPECT_TRUE(queue.Put(22, kAnswer, Block(22), false));
}

TEST(OutboundQueue, AbortEndsAWaitingTakeOnce)
{
    COutboundQueue queue;
    std::thread aborter([&] { queue.Abort(); });
    framequeue::FrameBlock out;
    EXPECT_FALSE(queue.TakeWaiting(out));
    aborter.join();
    ASSERT_TRUE(queue.Put(1, kAnswer, Block(1), true));
    EXPECT_TRUE(queue.TakeWaiting(out));
}

}  // namespace
