// The serial line server's check of a frame block handed to ZEKSendFrame:
// a block is taken with the type word 0x2000 and exactly 1032 bytes only.
// A taken block with a payload the line can carry goes out as one line
// frame that decodes back to its low 16 address bits, its length and its
// payload; a longer one is not written at all.

#include <algorithm>
#include <vector>

#include "fuzz_checks.h"
#include "uartgate/line_codec.h"
#include "dbus/bus_frame.h"

namespace fuzzcheck {

namespace {

// Keeps what the codec writes and what it decodes.
class RecordingLine final : public uartgate::CLineSink {
public:
    void DeliverReceived(const framequeue::FrameBlock& block) override { delivered.push_back(block); }
    bool WriteFrameBytes(std::span<const std::uint8_t> bytes) override
    {
        written.emplace_back(bytes.begin(), bytes.end());
        return true;
    }

    std::vector<framequeue::FrameBlock> delivered;
    std::vector<std::vector<std::uint8_t>> written;
};

std::string CheckLine(const framequeue::FrameBlock& block)
{
    RecordingLine line;
    uartgate::CLineCodec codec(&line);
    const bool fits = block.length <= uartgate::kMaxSendLength;
    if (codec.SendBlock(block) != fits)
        return fits ? "a block the line can carry was not sent" : "a block too long for the line was sent";
    if (!fits)
        return line.written.empty() ? std::string() : "a block too long for the line was written";
    if (line.written.size() != 1)
        return "one block did not become one line frame";
    const auto& frame = line.written[0];
    if (frame.size() < 2 || frame[0] != uartgate::kStartByte || frame[1] != uartgate::kStartByte ||
        frame.back() != uartgate::kStuffByte)
        return "the line frame lacks its start pair or its final stuffing byte";
    for (const std::uint8_t b : frame)
        codec.FeedByte(b);
    if (line.delivered.size() != 1)
        return "the line frame does not decode to one block";
    const framequeue::FrameBlock& back = line.delivered[0];
    if (back.address != (block.address & 0xFFFF) || back.length != block.length ||
        !std::equal(back.data.begin(), back.data.begin() + back.length, block.data.begin()))
        return "the line frame decodes to another block";
    return {};
}

}  // namespace

std::string CheckLineSendFrame(Input input)
{
    if (input.size() < 2)
        return {};
    const auto type_word = static_cast<std::uint16_t>(input[0] | input[1] << 8);
    const Input array = input.subspan(2);
    const auto block =
        vlkbus::FrameFromBus(vlkbus::BusFrame(type_word, std::vector<std::uint8_t>(array.begin(), array.end())));
    const bool acceptable = type_word == framequeue::kFrameTypeWord && array.size() == framequeue::kFrameBlockSize;
    if (block.has_value() != acceptable)
        return acceptable ? "a well-formed block was refused" : "a malformed block was taken";
    if (!block)
        return {};
    if (!std::equal(array.begin(), array.end(), block->ToBytes().begin()))
        return "the block taken differs from the bytes handed over";
    return CheckLine(*block);
}

}  // namespace fuzzcheck
