/*
 * Checks the bounded ring through its two aliases, and the byte image of a frame block. Most cases
 * run on one thread, where a refused Put or an empty Take shows at once as false; two add threads
 * to exercise the waiting side. Blocks carry running addresses, so a lost, doubled or swapped
 * element shows as a wrong number.
 */
#include "framequeue/frame_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

framequeue::FrameBlock BlockWithAddress(std::int32_t address)
{
    framequeue::FrameBlock block;
    block.address = address;
    block.length = 1;
    // The low byte of the address, so that a test can tell whether the data travelled along with
    // it.
    block.data[0] = static_cast<std::uint8_t>(address);
    return block;
}

TEST(FrameQueue, RefusesThe21stBlockUntilOneIsTaken)
{
    framequeue::CFrameQueue<framequeue::FrameBlock> queue;
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(queue.Put(BlockWithAddress(i))) << i;
    EXPECT_FALSE(queue.Put(BlockWithAddress(20)));
    EXPECT_EQ(queue.Count(), 20u);

    framequeue::FrameBlock out;
    ASSERT_TRUE(queue.Take(out));
    EXPECT_EQ(out.address, 0);
    // The 20 puts left the write index at slot 20, the free one; this put fills it and the index
    // wraps to 0.
    EXPECT_TRUE(queue.Put(BlockWithAddress(21)));
    EXPECT_FALSE(queue.Put(BlockWithAddress(22)));
}

TEST(FrameQueue, TakeOnEmptyQueueReturnsAtOnce)
{
    framequeue::CFrameQueue<framequeue::FrameBlock> queue;
    framequeue::FrameBlock out = BlockWithAddress(7);
    EXPECT_FALSE(queue.Take(out));
    EXPECT_EQ(out.address, 7);  // untouched
}

TEST(FrameQueue, KeepsOrderAcrossTheWrapOfTheIndexes)
{
    framequeue::CFrameQueue<framequeue::FrameBlock> queue;
    int next_put = 0;
    int next_take = 0;
    // Three rounds of 15 puts and takes move both indexes past 20 twice.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 15; ++i)
            ASSERT_TRUE(queue.Put(BlockWithAddress(next_put++)));
        for (int i = 0; i < 15; ++i) {
            framequeue::FrameBlock out;
            ASSERT_TRUE(queue.Take(out));
            ASSERT_EQ(out.address, next_take++);
            ASSERT_EQ(out.data[0], static_cast<std::uint8_t>(out.address));
        }
    }
}

TEST(FrameQueue, AbortWithoutWaiterFailsTheNextTakeWaitingOnce)
{
    framequeue::CFrameQueue<framequeue::FrameBlock> queue;
    ASSERT_TRUE(queue.Put(BlockWithAddress(1)));
    queue.Abort();
    framequeue::FrameBlock out;
    EXPECT_FALSE(queue.TakeWaiting(out));  // the abort wins over the waiting block
    EXPECT_TRUE(queue.TakeWaiting(out));
    EXPECT_EQ(out.address, 1);
}

TEST(FrameQueue, AbortWakesAWaitingTaker)
{
    framequeue::CFrameQueue<framequeue::FrameBlock> queue;
    std::atomic<int> result{-1};
    std::thread taker([&] {
        framequeue::FrameBlock out;
        result = queue.TakeWaiting(out) ? 1 : 0;
    });
    // May run before the taker waits or even starts; the flag stays set until a take sees it, so
    // either order gives 0.
    queue.Abort();
    taker.join();
    EXPECT_EQ(result, 0);
}

TEST(FrameQueue, ClearAbortWithdrawsAnUnseenRequest)
{
    framequeue::CFrameQueue<framequeue::FrameBlock> queue;
    queue.Abort();
    queue.ClearAbort();
    // Gives the take below something to return with; on an empty ring it would wait forever.
    ASSERT_TRUE(queue.Put(BlockWithAddress(3)));
    framequeue::FrameBlock out;
    EXPECT_TRUE(queue.TakeWaiting(out));
}

TEST(FrameQueue, TakeWaitingReceivesBlocksFromSeveralProducersInTheirOrder)
{
    framequeue::CFrameQueue<framequeue::TaggedAnswer> queue;
    constexpr int kPerProducer = 500;
    auto produce = [&](int producer) {
        for (int i = 0; i < kPerProducer;) {
            framequeue::TaggedAnswer answer;
            answer.server_index = producer;
            answer.block.address = i;
            // The ring holds at most 20 of the 1000 answers, so a producer that finds it full must
            // offer the same one again.
            if (queue.Put(answer))
                ++i;
            else
                std::this_thread::yield();
        }
    };
    std::thread a(produce, 0), b(produce, 1);
    int next[2] = {0, 0};
    for (int taken = 0; taken < 2 * kPerProducer; ++taken) {
        framequeue::TaggedAnswer out;
        ASSERT_TRUE(queue.TakeWaiting(out));
        // Order holds only within one producer; the two may interleave in any way, hence a counter
        // for each.
        ASSERT_EQ(out.block.address, next[out.server_index]++);
    }
    a.join();
    b.join();
}

TEST(ByteQueue, HoldsAtMost1024Bytes)
{
    framequeue::CByteQueue queue;
    for (int i = 0; i < 1024; ++i)
        ASSERT_TRUE(queue.Put(static_cast<std::uint8_t>(i)));
    EXPECT_FALSE(queue.Put(0));
    std::uint8_t byte = 0;
    for (int i = 0; i < 1024; ++i) {
        ASSERT_TRUE(queue.Take(byte));
        // The values repeat every 256 bytes: byte 256 is 0 again, and the last, 1023, is 255.
        ASSERT_EQ(byte, static_cast<std::uint8_t>(i));
    }
    EXPECT_FALSE(queue.Take(byte));
}

TEST(FrameBlock, ImageIsLittleEndianAndExactly1032Bytes)
{
    framequeue::FrameBlock block;
    block.address = 0x01020304;
    block.length = 5;
    block.data[0] = 0xAA;
    const auto bytes = block.ToBytes();
    // 0x01020304 lies in the image as 04 03 02 01.
    EXPECT_EQ(bytes[0], 0x04);
    EXPECT_EQ(bytes[3], 0x01);
    EXPECT_EQ(bytes[4], 5);
    EXPECT_EQ(bytes[8], 0xAA);

    framequeue::FrameBlock back;
    EXPECT_TRUE(back.FromBytes(bytes));
    EXPECT_EQ(back.address, block.address);
    const std::array<std::uint8_t, 1031> short_image{};
    EXPECT_FALSE(back.FromBytes(short_image));
    // The refused image, one byte short, left the earlier address in place.
    EXPECT_EQ(back.address, block.address);
}

}  // namespace
