#pragma once
// The floor of one exchange: a request frame written straight to relay-sim's
// line as the serial line server writes it (the port opened by the same
// CSerialPort, 16 zero bytes, the 50 ms pause, the stuffed frame of the same
// CLineCodec) and the answer read straight back, with no bus, no hub and no
// queues in between. What the chain takes beyond this is its overhead.
//
// Threads: callers of Exchange (any number, each with an address of its
// own) and the reader thread (port -> decoder -> answers). Locks: the
// codec's encoder lock, held by one caller across a whole frame as the
// server's sender thread writes one frame at a time, then the port lock;
// answers_lock_ only to move one answer. The reader thread takes no lock
// that a caller holds while it waits.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "framequeue/frame_block.h"
#include "uartgate/line_codec.h"
#include "uartgate/serial_port.h"

namespace bench {

class CDirectLine final : private uartgate::CLineSink {
public:
    // Opens the device at 19200 Bd; throws std::runtime_error when it cannot.
    explicit CDirectLine(const std::string& device);
    ~CDirectLine();
    CDirectLine(const CDirectLine&) = delete;
    CDirectLine& operator=(const CDirectLine&) = delete;

    // Sends the frame at the address and waits up to timeout for a frame at
    // address + 1 (where relay-sim answers). False when nothing came.
    bool Exchange(std::int32_t address, std::span<const std::uint8_t> request, std::chrono::milliseconds timeout,
                  framequeue::FrameBlock& answer);

private:
    void DeliverReceived(const framequeue::FrameBlock& block) override;
    bool WriteFrameBytes(std::span<const std::uint8_t> bytes) override;
    void ReadLoop();
    bool TakeAnswer(std::int32_t address, framequeue::FrameBlock& answer);

    std::shared_ptr<uartgate::CSerialPort> port_;
    uartgate::CLineCodec codec_{this};  // encoder: callers; decoder: the reader thread only

    std::mutex answers_lock_;  // guards answers_
    std::condition_variable answered_;
    std::vector<framequeue::FrameBlock> answers_;  // arrived and not yet taken, oldest first

    std::thread reader_;
};

}  // namespace bench
