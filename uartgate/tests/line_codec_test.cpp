// The line framing: checksum, encoder, decoder, and both together.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "codec_test_support.h"

namespace uartgate::test {
namespace {

TEST(LineChecksum, PinnedByTableEntriesAndCheckString)
{
    const struct {
        std::uint8_t index;
        std::uint16_t value;
    } entries[] = {{0, 0x0000}, {1, 0x8005}, {2, 0x800F}, {3, 0x000A}, {128, 0x8303}, {255, 0x0202}};
    for (const auto& e : entries) {
        SCOPED_TRACE(int(e.index));
        EXPECT_EQ(LineChecksumTableEntry(e.index), e.value);
    }
    // The table entries alone would not show a wrong start value or a wrong update step; a run
    // over nine bytes does.
    const std::string digits = "123456789";
    EXPECT_EQ(LineChecksum(std::span(reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size())),
              0x82A7);
    // Without input the start value comes back unchanged.
    EXPECT_EQ(LineChecksum({}), 0xFFFF);
}

// The wire bytes are written out by hand, so an encoder and a decoder that share the same mistake
// still fail.
struct WireCase {
    const char* name;
    std::int32_t address;
    Bytes payload;
    Bytes wire;
};

class WireImageTest : public ::testing::TestWithParam<WireCase> {};

TEST_P(WireImageTest, EncodesToTheWireImageAndDecodesBack)
{
    const WireCase& c = GetParam();
    RecordingSink sink;
    CLineCodec codec(&sink);
    ASSERT_TRUE(codec.SendBlock(MakeBlock(c.address, c.payload)));
    ASSERT_EQ(sink.written.size(), 1u);
    EXPECT_EQ(sink.written[0], c.wire);

    // Feeds the literal bytes, not the encoder's output, into the same codec that has just sent,
    // so sending must not disturb receiving.
    Feed(codec, c.wire);
    ASSERT_EQ(sink.delivered.size(), 1u);
    EXPECT_EQ(sink.delivered[0].address, c.address);
    EXPECT_EQ(Payload(sink.delivered[0]), c.payload);
}

// The last frame reads: 6A 6A start, 03 00 length with the low byte first, 6A 4B 00 address 106
// with its low byte stuffed, 61 62 63 payload, 82 81 checksum 0x8182, 4B end.
INSTANTIATE_TEST_SUITE_P(
    KnownFrames, WireImageTest,
    ::testing::Values(
        WireCase{"FiveZeroBytes", 100, {0, 0, 0, 0, 0},
                 {0x6A, 0x6A, 0x05, 0x00, 0x64, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x29, 0x81, 0x4B}},
        WireCase{"PayloadByteIsStart", 101, {0x6A},
                 {0x6A, 0x6A, 0x01, 0x00, 0x65, 0x00, 0x6A, 0x4B, 0x8D, 0x01, 0x4B}},
        WireCase{"AddressByteIsStart", 106, {'a', 'b', 'c'},
                 {0x6A, 0x6A, 0x03, 0x00, 0x6A, 0x4B, 0x00, 0x61, 0x62, 0x63, 0x82, 0x81, 0x4B}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every field of the frame may hold 0x6A; each such byte must be stuffed,
// and the decoder must take the pair back as one data byte.
TEST(LineCodec, StuffsAndUnstuffsEveryFieldPosition)
{
    // A payload whose checksum has 0x6A in its low byte. The high byte of a
    // checksum is always the high byte of a table entry, and no entry has
    // 0x6A there, so only the low checksum byte can ever need stuffing.
    for (unsigned i = 0; i < 256; ++i)
        ASSERT_NE(LineChecksumTableEntry(static_cast<std::uint8_t>(i)) >> 8, 0x6A);
    // Tries the two-byte payloads in turn until the low checksum byte is 0x6A. An empty result
    // means none was found, which the length check in the loop below reports.
    auto payload_with_checksum_low_start = [] {
        for (unsigned v = 0; v < 0x10000; ++v) {
            const Bytes payload{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
            // The checksum covers length, address and payload before stuffing. These header bytes
            // must match the "checksum low" case below: length 2, address 0x10.
            const Bytes raw{0x02, 0x00, 0x10, 0x00, payload[0], payload[1]};
            if ((LineChecksum(raw) & 0xFF) == 0x6A)
                return payload;
        }
        return Bytes{};
    };
    // In the first case the parentheses mean 0x6A copies of 0x11, so that the length is 106 and
    // its low byte is 0x6A. Braces would make a payload of two bytes.
    const struct {
        const char* field;
        framequeue::FrameBlock block;
    } cases[] = {
        {"length", MakeBlock(0x10, Bytes(0x6A, 0x11))},
        {"address low", MakeBlock(0x006A, {1, 2})},
        {"address high", MakeBlock(0x6A00, {1, 2})},
        {"both address bytes", MakeBlock(0x6A6A, {})},
        {"payload", MakeBlock(0x10, {0x6A, 0x6A, 0x00, 0x6A})},
        {"checksum low", MakeBlock(0x10, payload_with_checksum_low_start())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        if (c.field == std::string("checksum low")) {
            ASSERT_EQ(c.block.length, 2u) << "no payload with that checksum byte found";
        }
        const Bytes wire = WireImage(c.block);
        // The shortest frame has 2 start, 4 header, 2 checksum and 1 end byte.
        ASSERT_GE(wire.size(), 9u);
        EXPECT_EQ(wire[0], 0x6A);
        EXPECT_EQ(wire[1], 0x6A);
        EXPECT_EQ(wire.back(), 0x4B);
        // After the start pair, every 0x6A is followed by 0x4B.
        std::size_t stuffed = 0;
        // Stops before the last byte, which is the end mark, so wire[i + 1] stays within the
        // frame.
        for (std::size_t i = 2; i + 1 < wire.size(); ++i) {
            if (wire[i] == 0x6A) {
                EXPECT_EQ(wire[i + 1], 0x4B) << "at " << i;
                ++stuffed;
                // Steps over the stuffing byte just checked.
                ++i;
            }
        }
        // Makes sure the case really put a 0x6A into its field; otherwise the loop would have
        // proved nothing.
        EXPECT_GT(stuffed, 0u);

        RecordingSink sink;
        CLineCodec decoder(&sink);
        Feed(decoder, wire);
        ASSERT_EQ(sink.delivered.size(), 1u);
        EXPECT_EQ(sink.delivered[0].address, c.block.address);
        EXPECT_EQ(Payload(sink.delivered[0]), Payload(c.block));
    }
}

TEST(LineCodec, EveryByteValueSurvivesEncodeAndDecode)
{
    Bytes all(256);
    for (unsigned v = 0; v < 256; ++v)
        all[v] = static_cast<std::uint8_t>(v);

    RecordingSink sink;
    CLineCodec codec(&sink);
    std::vector<framequeue::FrameBlock> sent{MakeBlock(0x1234, all)};
    // Puts each value into both address bytes and the payload: v = 0x6A gives address 0x6A6A and
    // payload 6A. With the block above, 257 frames are sent.
    for (unsigned v = 0; v < 256; ++v)
        sent.push_back(MakeBlock(static_cast<std::int32_t>(v | (v << 8)), {static_cast<std::uint8_t>(v)}));
    for (const framequeue::FrameBlock& block : sent) {
        ASSERT_TRUE(codec.SendBlock(block));
        // All frames pass through one codec without a reset, so each must leave the decoder ready
        // for the next.
        Feed(codec, sink.written.back());
    }

    ASSERT_EQ(sink.delivered.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sink.delivered[i].address, sent[i].address);
        EXPECT_EQ(Payload(sink.delivered[i]), Payload(sent[i]));
    }
}

TEST(LineCodec, ZeroLengthFrameIsHeaderThenChecksum)
{
    const framequeue::FrameBlock block = MakeBlock(7, {});
    const Bytes wire = WireImage(block);
    // Even without a payload the checksum covers the four header bytes, here length 0 and address
    // 7.
    const std::uint16_t crc = LineChecksum(Bytes{0, 0, 7, 0});
    // The expected bytes hold no stuffing, which is right only while neither checksum byte is
    // 0x6A.
    EXPECT_EQ(wire, (Bytes{0x6A, 0x6A, 0x00, 0x00, 0x07, 0x00, static_cast<std::uint8_t>(crc & 0xFF),
                           static_cast<std::uint8_t>(crc >> 8), 0x4B}));

    RecordingSink sink;
    CLineCodec codec(&sink);
    Feed(codec, wire);
    ASSERT_EQ(sink.delivered.size(), 1u);
    EXPECT_EQ(sink.delivered[0].address, 7);
    EXPECT_EQ(sink.delivered[0].length, 0u);
}

TEST(LineCodec, EncoderLengthLimit)
{
    // 1014 is the longest payload sent. The two largest values catch a limit check that adds to
    // the length first: 0xFFFFFFF8 + 8 wraps to 0 in 32 bits and would look short.
    const struct {
        std::uint32_t length;
        bool sent;
    } cases[] = {{1014, true}, {1015, false}, {1024, false}, {0xFFFFFFF8u, false}, {0xFFFFFFFFu, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        RecordingSink sink;
        CLineCodec codec(&sink);
        framequeue::FrameBlock block;
        block.address = 5;
        block.length = c.length;
        block.data.fill(0x6A);
        EXPECT_EQ(codec.SendBlock(block), c.sent);
        // A refused block must not reach the sink even in part.
        EXPECT_EQ(sink.written.size(), c.sent ? 1u : 0u);
    }

    // The longest frame, all bytes 0x6A, nearly doubles and still fits kWireBufferSize bytes.
    framequeue::FrameBlock longest;
    longest.address = 5;
    longest.length = 1014;
    longest.data.fill(0x6A);
    const Bytes wire = WireImage(longest);
    // Start 2, header 4, payload 2 * 1014, checksum 2 and end 1 make 2037. It is a lower bound
    // because a low checksum byte of 0x6A would add one more.
    EXPECT_GE(wire.size(), 2u + 4 + 2 * 1014 + 2 + 1);
    EXPECT_LE(wire.size(), 2043u);
    RecordingSink sink;
    CLineCodec decoder(&sink);
    Feed(decoder, wire);
    ASSERT_EQ(sink.delivered.size(), 1u);
    EXPECT_EQ(Payload(sink.delivered[0]), Bytes(1014, 0x6A));
}

TEST(LineCodec, SendResultIsTheSinkWriteResult)
{
    RecordingSink sink;
    sink.write_result = false;
    CLineCodec codec(&sink);
    EXPECT_FALSE(codec.SendBlock(MakeBlock(1, {1})));
    // The failed write was tried once and not repeated.
    EXPECT_EQ(sink.written.size(), 1u);

    // A codec without a sink must report failure, not use the null pointer.
    CLineCodec without_sink(nullptr);
    EXPECT_FALSE(without_sink.SendBlock(MakeBlock(1, {1})));
}

// A raw frame with any length and payload, checksum made to match, stuffed.
Bytes HandMadeFrame(std::uint16_t length, std::uint16_t address, std::uint8_t fill)
{
    // Low byte first: length 1023, which is 0x03FF, becomes FF 03.
    Bytes raw{static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8),
              static_cast<std::uint8_t>(address & 0xFF), static_cast<std::uint8_t>(address >> 8)};
    raw.insert(raw.end(), length, fill);
    const std::uint16_t crc = LineChecksum(raw);
    raw.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    raw.push_back(static_cast<std::uint8_t>(crc >> 8));
    Bytes wire{0x6A, 0x6A};
    // Stuffing comes after the checksum is appended, so the checksum is taken over the plain bytes
    // and its own bytes are stuffed too.
    for (const std::uint8_t b : raw) {
        wire.push_back(b);
        if (b == 0x6A)
            wire.push_back(0x4B);
    }
    wire.push_back(0x4B);
    return wire;
}

// Lengths the encoder never sends but a peer might: the decoder reads them
// to the end (so the next frame is found) but delivers only what fits a block.
TEST(LineCodec, DecoderLengthLimits)
{
    // Up to 1023 the frame is delivered. From 1024 to 2035 the decoder still reads the payload but
    // delivers nothing, and from 2036 on it gives up right after the header.
    const struct {
        std::uint16_t length;
        bool delivered;
        CLineCodec::State after_header;
    } cases[] = {
        {1023, true, CLineCodec::State::Payload},
        {1024, false, CLineCodec::State::Payload},
        {2035, false, CLineCodec::State::Payload},
        {2036, false, CLineCodec::State::Idle},
        {0xFFFF, false, CLineCodec::State::Idle},
    };
    const Bytes next = WireImage(MakeBlock(9, {1, 2, 3}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        RecordingSink sink;
        CLineCodec codec(&sink);
        const Bytes frame = HandMadeFrame(c.length, 0x0200, 0x11);
        // Six bytes are the start pair and the header. This holds because no length or address
        // used here contains 0x6A; a stuffed header byte would move the cut.
        Feed(codec, Bytes(frame.begin(), frame.begin() + 6));
        EXPECT_EQ(codec.state(), c.after_header);
        // The fill 0x11 is not a start byte, so a decoder that went back to Idle finds no false
        // start in the remaining payload.
        Feed(codec, Bytes(frame.begin() + 6, frame.end()));
        Feed(codec, next);
        // The frame that follows must arrive in each case; the tested one adds a second block
        // where its length is allowed.
        ASSERT_EQ(sink.delivered.size(), c.delivered ? 2u : 1u);
        if (c.delivered) {
            EXPECT_EQ(sink.delivered[0].address, 0x0200);
            EXPECT_EQ(Payload(sink.delivered[0]), Bytes(c.length, 0x11));
        }
        EXPECT_EQ(sink.delivered.back().address, 9);
    }
}

TEST(LineCodec, DecoderResynchronisesAfterDamage)
{
    const Bytes good = WireImage(MakeBlock(101, {0xA0, 0x6A, 0xA2}));
    Bytes bad_checksum = good;
    // Changes the high checksum byte, which stands just before the end byte.
    bad_checksum[bad_checksum.size() - 2] ^= 0x01;
    Bytes broken_escape = good;
    broken_escape[7] = 0x00;  // the stuffing byte after the payload's 0x6A
    // Keeps the start pair, the header and the first payload byte. The decoder still waits for two
    // more bytes when the next frame's 6A 6A arrives, and must take that pair as a new start,
    // since a 0x6A within a frame is followed by 0x4B.
    const Bytes truncated(good.begin(), good.begin() + 7);

    const struct {
        const char* name;
        Bytes before;
    } cases[] = {
        {"garbage without start bytes", {0x00, 0xFF, 0x4B, 0x13, 0x11, 0x55}},
        {"lone start bytes in garbage", {0x6A, 0x00, 0x6A, 0x4B, 0x6A, 0x01, 0x42}},
        {"wrong checksum", bad_checksum},
        {"0x6A followed by an unexpected byte", broken_escape},
        {"start pair in the middle of a frame", truncated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        CLineCodec codec(&sink);
        Feed(codec, c.before);
        EXPECT_TRUE(sink.delivered.empty());
        // The intact frame follows at once, with no filler between, so the decoder must recover
        // without losing it.
        Feed(codec, good);
        ASSERT_EQ(sink.delivered.size(), 1u);
        EXPECT_EQ(sink.delivered[0].address, 101);
        EXPECT_EQ(Payload(sink.delivered[0]), (Bytes{0xA0, 0x6A, 0xA2}));
    }
}

TEST(LineCodec, DeliveredBlockCarriesNothingOfAnEarlierFrame)
{
    RecordingSink sink;
    CLineCodec codec(&sink);
    // The long frame comes first, so its 0xEE bytes would show behind the one-byte payload if the
    // decoder did not clear them.
    Feed(codec, WireImage(MakeBlock(1, Bytes(64, 0xEE))));
    Feed(codec, WireImage(MakeBlock(2, {0x01})));
    ASSERT_EQ(sink.delivered.size(), 2u);
    const auto& data = sink.delivered[1].data;
    // Checks the array to its end and not just up to the length, because the sink is handed the
    // whole block.
    EXPECT_TRUE(std::all_of(data.begin() + 1, data.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(LineCodec, AddressIsTheLowSixteenBitsOnTheLine)
{
    RecordingSink sink;
    CLineCodec codec(&sink);
    // The send succeeds although the upper half, 0x1234, has no place in the frame; 0x0065
    // arrives. Callers cannot count on getting a wider address back.
    ASSERT_TRUE(codec.SendBlock(MakeBlock(0x12340065, {0x01})));
    Feed(codec, sink.written[0]);
    ASSERT_EQ(sink.delivered.size(), 1u);
    EXPECT_EQ(sink.delivered[0].address, 0x65);
}

}  // namespace
}  // namespace uartgate::test
