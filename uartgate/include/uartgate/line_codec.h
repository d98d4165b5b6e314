#pragma once
// The line framing between the serial line server and the relay.
//
// On the wire a frame is: start pair 0x6A 0x6A, length n (u16), address
// (u16), n payload bytes, checksum (u16, low byte first, over length,
// address and payload). After the start pair every 0x6A is followed by a
// stuffing byte 0x4B, and the sender ends the frame with one more 0x4B, so
// 0x6A 0x6A is always a frame start.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>

#include "framequeue/frame_block.h"

namespace uartgate {

inline constexpr std::uint8_t kStartByte = 0x6A;
inline constexpr std::uint8_t kStuffByte = 0x4B;
// The encoder's and the decoder's buffer: the longest frame stuffed fits.
inline constexpr std::size_t kWireBufferSize = 2048;
// The encoder takes a frame only when n + 10 <= 1024.
inline constexpr std::uint32_t kMaxSendLength = framequeue::kMaxLinePayload;
// The decoder reads a header only when n + 12 < kWireBufferSize ...
inline constexpr std::uint32_t kMaxHeaderLength = 2035;
// ... and hands a frame on only when it fits a frame block.
inline constexpr std::uint32_t kMaxDeliverLength = framequeue::kFrameDataSize - 1;

// The 16-bit line checksum: start 0xFFFF, the MSB-first table of the
// polynomial 0x8005 with the reflected (low byte first) update, no final XOR.
std::uint16_t LineChecksumTableEntry(std::uint8_t index);
std::uint16_t LineChecksumUpdate(std::uint16_t crc, std::span<const std::uint8_t> bytes);
std::uint16_t LineChecksum(std::span<const std::uint8_t> bytes);

// Where the codec hands what it has built.
class CLineSink {
public:
    // A frame that arrived intact (called on the decoding thread).
    virtual void DeliverReceived(const framequeue::FrameBlock& block) = 0;
    // Writes one stuffed frame to the line; true when all of it was written.
    virtual bool WriteFrameBytes(std::span<const std::uint8_t> bytes) = 0;

protected:
    ~CLineSink() = default;
};

class CLineCodec {
public:
    enum class State { Idle, Header, Payload, ChecksumLow, ChecksumHigh };

    // Without a sink nothing is delivered and every send fails.
    explicit CLineCodec(CLineSink* sink) : sink_(sink) {}
    CLineCodec(const CLineCodec&) = delete;
    CLineCodec& operator=(const CLineCodec&) = delete;

    // Encodes the block and writes it through the sink. False, with nothing
    // written, when its payload length exceeds kMaxSendLength; otherwise the
    // result of the sink's WriteFrameBytes. Any thread may call it.
    bool SendBlock(const framequeue::FrameBlock& block);

    // Feeds one received byte to the decoder. Only one thread may feed.
    void FeedByte(std::uint8_t byte);

    // The stuffed wire image of a frame (for tools and tests); empty when
    // the length exceeds kMaxSendLength.
    static std::size_t Encode(const framequeue::FrameBlock& block, std::span<std::uint8_t, kWireBufferSize> out);

    State state() const { return state_; }

private:
    void FeedData(std::uint8_t byte);
    void StartFrame();
    void GoIdle();
    void FinishFrame(std::uint8_t checksum_high);

    CLineSink* const sink_;

    std::mutex encoder_lock_;  // guards the encoder buffer across a whole SendBlock
    std::array<std::uint8_t, kWireBufferSize> stuffed_{};

    // Decoder state, touched only by the feeding thread.
    State state_ = State::Idle;
    bool escape_pending_ = false;
    std::size_t index_ = 0;
    std::uint16_t length_ = 0;
    std::uint16_t address_ = 0;
    std::uint8_t checksum_low_ = 0;
    std::array<std::uint8_t, kWireBufferSize> receive_{};
    framequeue::FrameBlock received_{};
};

}  // namespace uartgate
