/*
 * Pins down the parameter block: its 24-byte memory layout, its checksum and the default values
 * for each hardware type. The helper Block builds the inputs from a short byte list and a type.
 * The checksum tests show that the hardware type decides how many bytes are summed, which is why
 * the same bytes can be valid for one type and invalid for another.
 */
#include "model/parameter_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using vlk::dt_parameter;

// Takes at most 16 bytes; a longer list would write past the block. Bytes not given keep their
// initial value, and the sums below count on that being zero.
dt_parameter Block(std::vector<std::uint8_t> bytes, std::int32_t hardware_type, std::int32_t range_type = 7)
{
    dt_parameter p;
    std::copy(bytes.begin(), bytes.end(), p.block.begin());
    p.hardware_type = hardware_type;
    p.range_type = range_type;
    return p;
}

TEST(ParameterBlock, LayoutMatchesTheTwentyFourBytesOfTheFileAndTheDevice)
{
    // Offsets 16 and 20 hold the range and hardware type as little-endian i32.
    unsigned char raw[24] = {};
    for (int i = 0; i < 16; ++i)
        raw[i] = static_cast<unsigned char>(i + 1);
    raw[16] = 0x07;
    raw[20] = 0x0A;
    // A second non-zero byte makes the byte order visible: 0x0A, 0x01 must read as 0x10A.
    raw[21] = 0x01;
    dt_parameter p;
    std::memcpy(&p, raw, sizeof raw);
    EXPECT_EQ(p.block[0], 1);
    EXPECT_EQ(p.block[15], 16);
    EXPECT_EQ(p.range_type, 7);
    EXPECT_EQ(p.hardware_type, 0x10A);
}

TEST(ParameterChecksum, SumsTheCoveredBytesModulo256)
{
    struct Case {
        const char* what;
        dt_parameter block;
        std::uint8_t expected;
    };
    // With ten ones and five nines the sum is 10 for bytes 0 to 9 and 55 when bytes 10 to 14 count
    // too. In the second case 1 + 255 = 256 wraps to 0.
    const Case cases[] = {
        {"type 3 default", Block({0, 0, 0, 0, 1, 0, 3, 0, 0, 0, 0}, 3), 0x04},
        {"type 1 default wraps 256 to 0", Block({0, 0, 0, 0, 1, 0, 255, 0, 0, 0, 0}, 1), 0x00},
        {"bytes 0..9 wrap", Block({200, 100, 50, 0, 0, 0, 0, 0, 0, 7}, 4), (200 + 100 + 50 + 7) % 256},
        {"type 1 ignores 10..14", Block({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9, 9, 9, 9, 9}, 1), 10},
        {"type 6 adds 10..14", Block({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9, 9, 9, 9, 9}, 6), 55},
        {"type 10 adds 10..14", Block({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9, 9, 9, 9, 9}, 10), 55},
        {"unknown type 7 covers 0..9", Block({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9, 9, 9, 9, 9}, 7), 10},
        {"byte 15 never counts", Block({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 99}, 6), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(vlk::ParameterChecksum(c.block), c.expected);
    }
}

TEST(ParameterChecksum, BytesTenToFourteenCountOnlyForTheSecondFamily)
{
    // Type 7 is the trap here: FamilyNameId puts it in the second family, yet its checksum stops
    // at byte 9.
    for (std::int32_t type : {0, 1, 2, 3, 4, 6, 7, 10}) {
        for (std::size_t byte = 10; byte <= 14; ++byte) {
            SCOPED_TRACE(testing::Message() << "type " << type << " byte " << byte);
            dt_parameter p = Block({5, 6, 7}, type);
            const std::uint8_t before = vlk::ParameterChecksum(p);
            // The byte was 0 before, so adding 0x21 must change the sum if the byte is covered at
            // all.
            p.block[byte] = 0x21;
            const bool changed = vlk::ParameterChecksum(p) != before;
            EXPECT_EQ(changed, type == 6 || type == 10);
        }
    }
}

TEST(ParameterChecksum, RangeAndHardwareWordsNeverCount)
{
    dt_parameter p = Block({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 3, 1);
    const std::uint8_t before = vlk::ParameterChecksum(p);
    for (std::int32_t range : {0, 2, 6, 7, -1, 1000}) {
        p.range_type = range;
        EXPECT_EQ(vlk::ParameterChecksum(p), before) << range;
    }
}

TEST(IsChecksumValid, ComparesByteFifteenWithTheChecksumOfTheOwnType)
{
    dt_parameter p = Block({1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 4}, 6);
    // 1 + 2 + 3 + 4 = 10 for type 6; as type 3 the same block sums to 6.
    p.block[15] = 10;
    EXPECT_TRUE(vlk::IsChecksumValid(p));
    p.hardware_type = 3;  // byte 10 drops out of the sum
    EXPECT_FALSE(vlk::IsChecksumValid(p));
}

TEST(SetDefaultParameters, GivesEachHardwareTypeItsDefaultBlock)
{
    struct Case {
        std::int32_t type;
        std::uint8_t ie_factor;  // byte 6
        std::uint8_t checksum;
    };
    // Byte 6 starts at 0x42 so that "unchanged" is visible; bytes 11..14 at
    // 0x11 and bytes 8, 9 at 0x33.
    const Case cases[] = {
        {0, 0x42, 0x43}, {1, 255, 0x00}, {2, 255, 0x00}, {3, 3, 0x04},
        {4, 3, 0x04},    {6, 3, 0x48},   {10, 3, 0x48},  {7, 0x42, 0x43},
    };
    // The checksums follow from the default bytes. Types 0 and 7 keep byte 6, so 1 + 0x42 = 0x43.
    // Types 6 and 10 also count the four untouched 0x11 bytes: 1 + 3 + 0x44 = 0x48.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Starts with non-default values in bytes, range and type, so a field that is not reset
        // shows up.
        dt_parameter p = Block({9, 9, 9, 9, 9, 9, 0x42, 9, 0x33, 0x33, 9, 0x11, 0x11, 0x11, 0x11, 9}, 99, 3);
        vlk::SetDefaultParameters(p, c.type);
        const std::vector<std::uint8_t> expected = {0, 0, 0, 0, 1, 0, c.ie_factor, 0, 0, 0, 0,
                                                    0x11, 0x11, 0x11, 0x11, c.checksum};
        EXPECT_EQ(std::vector<std::uint8_t>(p.block.begin(), p.block.end()), expected);
        EXPECT_EQ(p.range_type, 7);
        EXPECT_EQ(p.hardware_type, c.type);
        EXPECT_TRUE(vlk::IsChecksumValid(p));
    }
}

// Type 5 is the first one past the border, so it pins the comparison down from above as 4 does
// from below.
TEST(FamilyNameId, TypesAboveFourAreTheSecondFamily)
{
    for (std::int32_t type : {0, 1, 2, 3, 4})
        EXPECT_EQ(vlk::FamilyNameId(type), 1477u) << type;
    for (std::int32_t type : {5, 6, 7, 10})
        EXPECT_EQ(vlk::FamilyNameId(type), 130u) << type;
}

}  // namespace
