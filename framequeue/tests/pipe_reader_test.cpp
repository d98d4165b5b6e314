// The reader of frame pipes on real socket pairs: blocks reach the handler in
// order with the pipe's id and owner, a verdict goes back on the same pipe,
// a message that is no frame block is dropped, and each pipe is its own.

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <semaphore>
#include <vector>

#include "framequeue/frame_pipe.h"
#include "framequeue/pipe_reader.h"

namespace {

struct Seen {
    std::int32_t id;
    pid_t owner;
    std::int32_t address;
    friend bool operator==(const Seen&, const Seen&) = default;
};

TEST(PipeReader, HandsBlocksInOrderAndSendsTheVerdictBackOnTheirOwnPipe)
{
    std::mutex mutex;  // guards seen
    std::vector<Seen> seen;
    // Odd addresses are refused; address 0 gets no verdict.
    framepipe::PipeReader reader([&](std::int32_t id, pid_t owner, const framequeue::FrameBlock& block) {
        std::lock_guard lock(mutex);
        seen.push_back({id, owner, block.address});
        return block.address == 0 ? std::nullopt : std::optional<std::uint8_t>(block.address % 2 == 0);
    });
    std::vector<vlk::UniqueFd> far;
    for (const std::int32_t id : {1, 2}) {
        const auto [near_end, far_end] = framepipe::MakePair();
        ASSERT_GE(near_end, 0);
        ASSERT_TRUE(reader.Add(id, 100 + id, std::make_shared<const vlk::UniqueFd>(near_end)));
        far.emplace_back(far_end);
    }
    const auto send = [](const vlk::UniqueFd& pipe, std::int32_t address) {
        framequeue::FrameBlock block;
        block.address = address;
        return framepipe::Send(pipe.get(), block) == framepipe::SendResult::Sent;
    };
    const std::uint8_t stray[7] = {};
    ASSERT_EQ(::send(far[0].get(), stray, sizeof stray, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof stray));
    ASSERT_TRUE(send(far[0], 0));
    ASSERT_TRUE(send(far[0], 10));
    ASSERT_TRUE(send(far[0], 11));
    EXPECT_EQ(framepipe::ReceiveVerdict(far[0].get(), 5000), std::optional<bool>(true));
    EXPECT_EQ(framepipe::ReceiveVerdict(far[0].get(), 5000), std::optional<bool>(false));
    ASSERT_TRUE(send(far[1], 20));
    EXPECT_EQ(framepipe::ReceiveVerdict(far[1].get(), 5000), std::optional<bool>(true));
    EXPECT_EQ(framepipe::ReceiveVerdict(far[0].get(), 100), std::nullopt) << "no verdict for another pipe";

    std::lock_guard lock(mutex);
    EXPECT_EQ(seen, (std::vector<Seen>{{1, 101, 0}, {1, 101, 10}, {1, 101, 11}, {2, 102, 20}}));
}

TEST(PipeReader, APipeWhoseFarEndClosedIsLetGoAndTheOthersGoOn)
{
    // Released when the reader drops its last hold on the first pipe's end.
    std::binary_semaphore let_go{0};
    std::atomic<int> handled{0};
    framepipe::PipeReader reader(
        [&](std::int32_t, pid_t, const framequeue::FrameBlock&) -> std::optional<std::uint8_t> {
            ++handled;
            return 1;
        });
    auto [first_near, first_far] = framepipe::MakePair();
    auto [second_near, second_far] = framepipe::MakePair();
    const auto first = std::make_shared<const vlk::UniqueFd>(first_near);
    // The reader's hold on the end, which keeps it open and tells when the reader's last copy goes.
    std::shared_ptr<const vlk::UniqueFd> held(first.get(), [&let_go, first](const vlk::UniqueFd*) {
        let_go.release();
    });
    ASSERT_TRUE(reader.Add(1, 1, std::move(held)));
    ASSERT_TRUE(reader.Add(2, 1, std::make_shared<const vlk::UniqueFd>(second_near)));
    ::close(first_far);
    const vlk::UniqueFd second(second_far);
    framequeue::FrameBlock block;
    ASSERT_EQ(framepipe::Send(second.get(), block), framepipe::SendResult::Sent);
    EXPECT_EQ(framepipe::ReceiveVerdict(second.get(), 5000), std::optional<bool>(true));
    EXPECT_TRUE(let_go.try_acquire_for(std::chrono::seconds(20))) << "the ended pipe is still held";
    EXPECT_EQ(handled.load(), 1);
}

}  // namespace
