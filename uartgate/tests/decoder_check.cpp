#include "decoder_check.h"

#include <algorithm>

#include "codec_test_support.h"

namespace uartgate::test {

namespace {

std::string CheckBlock(const FrameBlock& block)
{
    if (block.length > kMaxDeliverLength)
        return "delivered a block longer than 1023 bytes";
    if (block.address < 0 || block.address > 0xFFFF)
        return "delivered an address beyond 16 bits";
    if (!std::all_of(block.data.begin() + block.length, block.data.end(), [](std::uint8_t b) { return b == 0; }))
        return "delivered stale bytes behind the payload";
    if (block.length > kMaxSendLength)
        return {};
    const Bytes wire = WireImage(block);
    RecordingSink again;
    CLineCodec decoder(&again);
    Feed(decoder, wire);
    if (again.delivered.size() != 1)
        return "a delivered block did not decode again from its own wire image";
    if (again.delivered[0].ToBytes() != block.ToBytes())
        return "a delivered block changed through encode and decode";
    return {};
}

}  // namespace

std::string CheckDecoderInput(std::span<const std::uint8_t> input)
{
    RecordingSink sink;
    CLineCodec codec(&sink);
    for (const std::uint8_t b : input)
        codec.FeedByte(b);
    for (const FrameBlock& block : sink.delivered) {
        if (std::string fault = CheckBlock(block); !fault.empty())
            return fault;
    }
    return {};
}

}  // namespace uartgate::test
