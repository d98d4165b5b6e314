/*
 * Feeds any bytes to a decoder and reports the first broken rule as text, or an empty string.
 * CheckingSink passes delivered blocks to CheckBlock, which tests length, address and the bytes
 * behind the payload. It then sends the block through the encoder and a second decoder, whose
 * output OneBlock collects for comparison.
 */
#include "decoder_check.h"

#include <array>
#include <cstring>

#include "uartgate/line_codec.h"

namespace uartgate::test {

namespace {

constexpr std::array<std::uint8_t, framequeue::kFrameDataSize> kZeros{};

// Keeps the one block a wire image decodes to.
class OneBlock final : public CLineSink {
public:
    void DeliverReceived(const framequeue::FrameBlock& block) override
    {
        // Keeps the first block but counts them all, so both none and a second one show up in the
        // count.
        if (count_++ == 0)
            block_ = block;
    }
    bool WriteFrameBytes(std::span<const std::uint8_t>) override { return true; }
    int count() const { return count_; }
    const framequeue::FrameBlock& block() const { return block_; }

private:
    int count_ = 0;
    framequeue::FrameBlock block_;
};

std::string CheckBlock(const framequeue::FrameBlock& block)
{
    // Has to come first, because the comparison of the trailing bytes uses the length as offset
    // and size.
    if (block.length > kMaxDeliverLength)
        return "delivered a block longer than 1023 bytes";
    if (block.address < 0 || block.address > 0xFFFF)
        return "delivered an address beyond 16 bits";
    if (std::memcmp(block.data.data() + block.length, kZeros.data(), framequeue::kFrameDataSize - block.length) != 0)
        return "delivered stale bytes behind the payload";
    // The decoder accepts longer payloads than the encoder sends, so such a block cannot make the
    // round trip.
    if (block.length > kMaxSendLength)
        return {};
    std::array<std::uint8_t, kWireBufferSize> wire;
    const std::size_t size = CLineCodec::Encode(block, wire);
    OneBlock again;
    CLineCodec decoder(&again);
    for (std::size_t i = 0; i < size; ++i)
        decoder.FeedByte(wire[i]);
    if (again.count() != 1)
        return "a delivered block did not decode again from its own wire image";
    // Compares the whole block, including the unused bytes behind the payload.
    if (std::memcmp(&again.block(), &block, framequeue::kFrameBlockSize) != 0)
        return "a delivered block changed through encode and decode";
    return {};
}

// Checks each block as the decoder hands it over; the first fault counts.
class CheckingSink final : public CLineSink {
public:
    void DeliverReceived(const framequeue::FrameBlock& block) override
    {
        if (fault_.empty())
            fault_ = CheckBlock(block);
    }
    bool WriteFrameBytes(std::span<const std::uint8_t>) override { return true; }
    const std::string& fault() const { return fault_; }

private:
    std::string fault_;
};

}  // namespace

std::string CheckDecoderInput(std::span<const std::uint8_t> input)
{
    CheckingSink sink;
    CLineCodec codec(&sink);
    for (const std::uint8_t b : input)
        codec.FeedByte(b);
    return sink.fault();
}

}  // namespace uartgate::test
