#pragma once
// The reader side of frame pipes (framequeue/frame_pipe.h): one thread,
// started with the first pipe, polls every pipe and a wake-up eventfd and
// hands each block to the handler, with the id and the process that the
// pipe was opened for. A handler that gives a byte has it sent back on the
// same pipe (the verdict on a request); a message that is no block (of
// any other size, also of none) gets the malformed verdict, where there is
// one, and the pipe reads on. Only the peer's close (or Shut on this end,
// framequeue/frame_pipe.h) ends a pipe, which is then let go and closed.
// One pipe per id: a pipe added for an id replaces the one it had.
//
// Locks: the pipe lock guards the list of pipes and the thread object; it
// is a leaf, never held while the handler runs, so the handler may take
// whatever its owner's lock order allows. The destructor wakes and joins
// the thread: it must not run under a lock that the handler takes.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "framequeue/frame_block.h"
#include "platform/unique_fd.h"

namespace framepipe {

class PipeReader {
public:
    using Handler =
        std::function<std::optional<std::uint8_t>(std::int32_t id, pid_t owner, const framequeue::FrameBlock& block)>;

    explicit PipeReader(Handler handler, std::optional<std::uint8_t> malformed_verdict = std::nullopt);
    ~PipeReader();
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    // Reads from the end until it ends, in place of the id's earlier pipe
    // (which is shut); false when no reader could be started.
    bool Add(std::int32_t id, pid_t owner, std::shared_ptr<const vlk::UniqueFd> end);
    void Remove(const std::shared_ptr<const vlk::UniqueFd>& end);

private:
    struct Pipe {
        std::int32_t id;
        pid_t owner;
        std::shared_ptr<const vlk::UniqueFd> end;
    };

    void ReadLoop();
    // Reads what waits on the pipe, a turn's worth; false when the pipe has ended.
    bool Drain(const Pipe& pipe);
    void Wake();

    const Handler handler_;
    const std::optional<std::uint8_t> malformed_verdict_;
    const vlk::UniqueFd wake_;  // an eventfd
    std::atomic<bool> stopping_{false};
    std::mutex lock_;  // the pipe lock: guards pipes_ and reader_; a leaf
    std::vector<Pipe> pipes_;
    std::thread reader_;
};

}  // namespace framepipe
