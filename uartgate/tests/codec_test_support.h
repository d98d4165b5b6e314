#pragma once
// A sink that records what the codec delivers and writes, for codec tests.

#include <cstdint>
#include <span>
#include <vector>

#include "framequeue/frame_block.h"
#include "uartgate/line_codec.h"
#include "uartgate/serial_core.h"

namespace uartgate::test {

using Bytes = std::vector<std::uint8_t>;

class RecordingSink : public CLineSink {
public:
    void DeliverReceived(const framequeue::FrameBlock& block) override { delivered.push_back(block); }
    bool WriteFrameBytes(std::span<const std::uint8_t> bytes) override
    {
        written.emplace_back(bytes.begin(), bytes.end());
        return write_result;
    }

    std::vector<framequeue::FrameBlock> delivered;
    std::vector<Bytes> written;
    bool write_result = true;
};

inline framequeue::FrameBlock MakeBlock(std::int32_t address, const Bytes& payload)
{
    framequeue::FrameBlock block;
    block.address = address;
    block.length = static_cast<std::uint32_t>(payload.size());
    std::copy(payload.begin(), payload.end(), block.data.begin());
    return block;
}

inline Bytes Payload(const framequeue::FrameBlock& block)
{
    return Bytes(block.data.begin(), block.data.begin() + block.length);
}

inline void Feed(CLineCodec& codec, const Bytes& bytes)
{
    for (const std::uint8_t b : bytes)
        codec.FeedByte(b);
}

// The wire image of a block, as the encoder writes it.
inline Bytes WireImage(const framequeue::FrameBlock& block)
{
    RecordingSink sink;
    CLineCodec codec(&sink);
    if (!codec.SendBlock(block) || sink.written.size() != 1)
        return {};
    return sink.written.front();
}

// What the relay's end of the line sees for one frame that the server
// sends: the preamble of zero bytes, then the frame's wire image.
inline Bytes PreambleAndWireImage(const framequeue::FrameBlock& block)
{
    Bytes bytes(CSerialCore::kPreambleLength, 0x00);
    const Bytes wire = WireImage(block);
    bytes.insert(bytes.end(), wire.begin(), wire.end());
    return bytes;
}

}  // namespace uartgate::test
