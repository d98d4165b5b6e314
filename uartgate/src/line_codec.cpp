/*
 * Packs frame blocks into a byte-stuffed wire format and recovers them from a received byte
 * stream. On the wire a frame is 0x6A 0x6A, length, address, payload and checksum, each number low
 * byte first, then 0x4B. Sending builds the image in a shared buffer under a lock and hands it to
 * the sink. Receiving undoes the stuffing first, then runs a state machine that delivers a block
 * once its checksum matches. The checksum covers length, address and payload as they are before
 * stuffing.
 */
#include "uartgate/line_codec.h"

#include <algorithm>
#include <cstring>

namespace uartgate {

namespace {

constexpr std::uint16_t kPolynomial = 0x8005;
constexpr std::uint16_t kChecksumStart = 0xFFFF;
constexpr std::size_t kHeaderEnd = 6;  // start pair, length, address

// Shifts left here while LineChecksumUpdate shifts right, so a stock CRC-16 routine gives other
// values and cannot replace the pair. Entry 1 starts as 0x0100, reaches 0x8000 after seven shifts,
// and the eighth leaves 0x8005.
constexpr std::array<std::uint16_t, 256> MakeTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t value = static_cast<std::uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit) {
            const bool top = (value & 0x8000) != 0;
            value = static_cast<std::uint16_t>(value << 1);
            if (top)
                value ^= kPolynomial;
        }
        table[i] = value;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kTable = MakeTable();

// Appends bytes to a stuffed image, each 0x6A followed by 0x4B.
class StuffedWriter {
public:
    explicit StuffedWriter(std::span<std::uint8_t, kWireBufferSize> out) : out_(out) {}

    // No bounds check: the length limit in Encode is what bounds the writes. A payload of n bytes
    // takes at most 2n + 15: the start pair, 2(n + 6) stuffed bytes and the end byte.
    void Raw(std::uint8_t byte) { out_[size_++] = byte; }
    void Stuffed(std::uint8_t byte)
    {
        Raw(byte);
        if (byte == kStartByte)
            Raw(kStuffByte);
    }
    std::size_t size() const { return size_; }

private:
    std::span<std::uint8_t, kWireBufferSize> out_;
    std::size_t size_ = 0;
};

}  // namespace

std::uint16_t LineChecksumTableEntry(std::uint8_t index)
{
    return kTable[index];
}

std::uint16_t LineChecksumUpdate(std::uint16_t crc, std::span<const std::uint8_t> bytes)
{
    for (const std::uint8_t b : bytes)
        crc = static_cast<std::uint16_t>((crc >> 8) ^ kTable[(crc ^ b) & 0xFF]);
    return crc;
}

std::uint16_t LineChecksum(std::span<const std::uint8_t> bytes)
{
    return LineChecksumUpdate(kChecksumStart, bytes);
}

std::size_t CLineCodec::Encode(const framequeue::FrameBlock& block, std::span<std::uint8_t, kWireBufferSize> out)
{
    // Compared as u32 on purpose: length + 10 would wrap for huge lengths.
    if (block.length > kMaxSendLength)
        return 0;
    const auto n = static_cast<std::uint16_t>(block.length);
    const auto address = static_cast<std::uint16_t>(block.address);
    const std::array<std::uint8_t, 4> header{
        static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>(n >> 8),
        static_cast<std::uint8_t>(address & 0xFF), static_cast<std::uint8_t>(address >> 8)};
    const std::span<const std::uint8_t> payload(block.data.data(), n);

    std::uint16_t crc = LineChecksumUpdate(kChecksumStart, header);
    crc = LineChecksumUpdate(crc, payload);

    StuffedWriter writer(out);
    writer.Raw(kStartByte);
    writer.Raw(kStartByte);
    for (const std::uint8_t b : header)
        writer.Stuffed(b);
    for (const std::uint8_t b : payload)
        writer.Stuffed(b);
    writer.Stuffed(static_cast<std::uint8_t>(crc & 0xFF));
    writer.Stuffed(static_cast<std::uint8_t>(crc >> 8));
    writer.Raw(kStuffByte);
    return writer.size();
}

bool CLineCodec::SendBlock(const framequeue::FrameBlock& block)
{
    if (block.length > kMaxSendLength)
        return false;
    // Held through the write as well, since stuffed_ is shared by all senders and the sink reads
    // from it.
    std::lock_guard lock(encoder_lock_);
    const std::size_t size = Encode(block, stuffed_);
    if (sink_ == nullptr)
        return false;
    return sink_->WriteFrameBytes(std::span<const std::uint8_t>(stuffed_.data(), size));
}

void CLineCodec::FeedByte(std::uint8_t byte)
{
    // A 0x6A has no meaning until the next byte: 0x4B makes it data, a second 0x6A starts a frame
    // even in the middle of another, and anything else drops the frame and is itself discarded.
    if (escape_pending_) {
        escape_pending_ = false;
        if (byte == kStuffByte) {
            FeedData(kStartByte);
        } else if (byte == kStartByte) {
            StartFrame();
        } else {
            GoIdle();
        }
        return;
    }
    if (byte == kStartByte) {
        escape_pending_ = true;
        return;
    }
    FeedData(byte);
}

void CLineCodec::StartFrame()
{
    state_ = State::Header;
    // Slots 0 and 1 stand for the start pair, which is not stored, so offsets match the unstuffed
    // wire image.
    index_ = 2;
}

void CLineCodec::GoIdle()
{
    state_ = State::Idle;
    escape_pending_ = false;
}

void CLineCodec::FeedData(std::uint8_t byte)
{
    switch (state_) {
    case State::Idle:
        return;
    case State::Header:
        receive_[index_++] = byte;
        if (index_ < kHeaderEnd)
            return;
        length_ = static_cast<std::uint16_t>(receive_[2] | (receive_[3] << 8));
        address_ = static_cast<std::uint16_t>(receive_[4] | (receive_[5] << 8));
        // The sum is wider than 16 bits, so a length near 65535 cannot wrap past the check. A zero
        // length must skip Payload, whose end test runs only after a byte is stored.
        if (length_ + 12u >= kWireBufferSize)
            GoIdle();
        else
            state_ = length_ == 0 ? State::ChecksumLow : State::Payload;
        return;
    case State::Payload:
        receive_[index_++] = byte;
        if (index_ == kHeaderEnd + length_)
            state_ = State::ChecksumLow;
        return;
    case State::ChecksumLow:
        checksum_low_ = byte;
        state_ = State::ChecksumHigh;
        return;
    case State::ChecksumHigh:
        FinishFrame(byte);
        return;
    }
}

void CLineCodec::FinishFrame(std::uint8_t checksum_high)
{
    const auto received = static_cast<std::uint16_t>(checksum_low_ | (checksum_high << 8));
    const auto computed = LineChecksum(std::span<const std::uint8_t>(receive_.data() + 2, index_ - 2));
    if (received == computed && sink_ != nullptr && length_ <= kMaxDeliverLength) {
        received_.address = address_;
        received_.length = length_;
        std::memcpy(received_.data.data(), receive_.data() + kHeaderEnd, length_);
        // No bytes of an earlier frame (perhaps another client's) ride along.
        std::memset(received_.data.data() + length_, 0, framequeue::kFrameDataSize - length_);
        sink_->DeliverReceived(received_);
    }
    GoIdle();
}

}  // namespace uartgate
