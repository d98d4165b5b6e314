/*
 * Checks the texts CParaCalc produces for parameter blocks and trip records, cell by cell,
 * including the exact spacing. Most parameter tests start from StagesOn and change a few bytes,
 * while the trip tests build raw records with Trip. One fixture guards the trip range type, which
 * is shared by the whole program. The last test swaps the resource table to show that names and
 * units follow it.
 */
#include "model/para_calc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vlk::CParaCalc;
using vlk::dt_parameter;
using vlk::TripValueRecord;

// A hardware-type-10 block in range W2 with every stage on: In = 20 A.
dt_parameter StagesOn()
{
    // The bytes decode to the values expected below. Byte 0 = 20 gives 16 + 0.2 * 20 = 20 A, byte
    // 2 = 6 gives 0.9 + 0.05 * 6 = 1.2, and byte 3 = 46 gives 0.04 + 0.01 * 46 = 0.5 s. Byte 6 = 3
    // gives 0.05 + 0.05 * 3 = 0.2, and byte 13 = 11 gives 0.9 + 0.1 * 11 = 2.
    dt_parameter p;
    p.block = {20, 0, 6, 46, 31, 6, 3, 4, 0, 0, 0, 0, 0, 11, 9, 0};
    p.range_type = 2;
    p.hardware_type = 10;
    return p;
}

TEST(FormatParameter, GivesEveryCellOfABlock)
{
    const CParaCalc calc;
    // Indexed by row, then column: name, value, pick-up. The pick-up is the factor times the rated
    // current, so 1.20 becomes 24.00 A. The last row, Ib, reads the same factor byte as I>>, hence
    // the equal values.
    const std::vector<std::vector<std::string>> expected = {
        {"Nennstrom  (W2)", "20.00   [ A ]", ""},
        {"Kennlinie", "DEFINITE_TIME", ""},
        {"Faktor I>", "1.20   x Is", "24.00   [ A ]"},
        {"Zeit tI>", "0.50   [ s ]", ""},
        {"Faktor I>>", "4.00   x Is", "80.00   [ A ]"},
        {"Zeit tI>>", "0.10   [ s ]", ""},
        {"Ie>", "0.20   x Is", "4.00   [ A ]"},
        {"tIe>", "0.50   [ s ]", ""},
        {"IE> Kennlinie", "DEFINITE_TIME", ""},
        {"Ie>>", "2.00   x Is", "40.00   [ A ]"},
        {"tIe>>", "1.00   [ s ]", ""},
        {"Ib", "4.00   x Is", "80.00   [ A ]"},
    };
    const dt_parameter p = StagesOn();
    for (int row = 0; row < 12; ++row)
        for (int column = 0; column < 3; ++column) {
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
            EXPECT_EQ(calc.FormatParameter(p, row, column), expected[row][column]);
        }
}

// A bad row gives "---" and a bad column an empty text. With both out of range the column wins, as
// the last check shows.
TEST(FormatParameter, RowAndColumnOutsideTheTable)
{
    const CParaCalc calc;
    const dt_parameter p = StagesOn();
    EXPECT_EQ(calc.FormatParameter(p, 12, 0), "---");
    EXPECT_EQ(calc.FormatParameter(p, 12, 2), "---");
    EXPECT_EQ(calc.FormatParameter(p, -1, 1), "---");
    EXPECT_EQ(calc.FormatParameter(p, 0, 3), "");
    EXPECT_EQ(calc.FormatParameter(p, 0, -1), "");
    EXPECT_EQ(calc.FormatParameter(p, 12, 3), "");
}

TEST(FormatParameter, StagesSwitchedOffShowExit)
{
    const CParaCalc calc;
    dt_parameter p = StagesOn();
    // Four factor bytes switch off five rows, because rows 4 and 11 share byte 4.
    for (std::size_t byte : {2, 4, 6, 13})
        p.block[byte] = calc.off_code();
    struct Case {
        int row;
        const char* pickup;
    };
    // The pick-up text of a stage that is off differs by row: empty for 2 and 6, "---" for the
    // others. ParameterViewCell evens this out for the view.
    const Case cases[] = {{2, ""}, {4, "---"}, {6, ""}, {9, "---"}, {11, "---"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(calc.FormatParameter(p, c.row, 1), "EXIT");
        EXPECT_EQ(calc.FormatParameter(p, c.row, 2), c.pickup);
    }
}

// Only a factor byte switches a stage off: 255 in a time or characteristic
// byte is a code like any other.
TEST(IsStageOff, OnlyFactorRowsHoldingTheOffCode)
{
    const CParaCalc calc;
    dt_parameter all_off = StagesOn();
    all_off.block.fill(calc.off_code());
    // Runs one row past each end of the table, where the answer must be false as well.
    for (int row = -1; row <= 12; ++row) {
        SCOPED_TRACE(row);
        const bool factor_row = row == 2 || row == 4 || row == 6 || row == 9 || row == 11;
        EXPECT_EQ(calc.IsStageOff(all_off, row), factor_row);
        EXPECT_FALSE(calc.IsStageOff(StagesOn(), row));
    }
}

TEST(FormatParameter, TextsThatDependOnOtherBytes)
{
    const CParaCalc calc;
    struct Case {
        const char* what;
        void (*change)(dt_parameter&);
        int row;
        int column;
        const char* expected;
    };
    // The expected values follow from the code formulas. W1 halves the current: (16 + 0.2 * 200) *
    // 0.5 = 28. The relative pick-up is (1 + 0.0125 * 80) * 1.2 = 2.40. With an inverse
    // characteristic the time byte means 10 - 0.05 * code, so 199 gives 0.05, and codes above 200
    // give 0. Definite time stops at 300 s from code 246 on, and tI>> stops at 3 s from code 196
    // on.
    const Case cases[] = {
        {"W1 code 200", [](dt_parameter& p) { p.range_type = 1, p.block[0] = 200; }, 0, 1, "28.00   [ A ]"},
        {"W6 code 0", [](dt_parameter& p) { p.range_type = 6, p.block[0] = 0; }, 0, 1, "256.00   [ A ]"},
        {"relative code 200", [](dt_parameter& p) { p.range_type = 7, p.block[0] = 200; }, 0, 1, "3.50 x I min"},
        {"relative name", [](dt_parameter& p) { p.range_type = 7; }, 0, 0, "Nennstrom relativ"},
        {"W3 name", [](dt_parameter& p) { p.range_type = 3; }, 0, 0, "Nennstrom  (W3)"},
        {"range 0 name", [](dt_parameter& p) { p.range_type = 0; }, 0, 0, "Nennstrom  ---"},
        {"range 8 In", [](dt_parameter& p) { p.range_type = 8; }, 0, 1, "20.00   [ A ]"},
        {"relative pick-up", [](dt_parameter& p) { p.range_type = 7, p.block[0] = 80; }, 2, 2, "2.40 x I min"},
        {"inverse tI> name", [](dt_parameter& p) { p.block[1] = 1; }, 3, 0, "Faktor (a)"},
        {"inverse tI> code 0", [](dt_parameter& p) { p.block[1] = 1, p.block[3] = 0; }, 3, 1, "10.00"},
        {"inverse tI> code 199", [](dt_parameter& p) { p.block[1] = 5, p.block[3] = 199; }, 3, 1, "0.05"},
        {"inverse tI> code 230", [](dt_parameter& p) { p.block[1] = 5, p.block[3] = 230; }, 3, 1, "0.00"},
        {"definite tI> code 246", [](dt_parameter& p) { p.block[3] = 246; }, 3, 1, "300.00   [ s ]"},
        {"definite tI> code 250", [](dt_parameter& p) { p.block[3] = 250; }, 3, 1, "300.00   [ s ]"},
        {"tI>> code 197", [](dt_parameter& p) { p.block[5] = 197; }, 5, 1, "3.00   [ s ]"},
        {"earth inverse tIe> name", [](dt_parameter& p) { p.block[10] = 2; }, 7, 0, "Faktor (a)"},
        {"earth inverse tIe> value", [](dt_parameter& p) { p.block[10] = 2, p.block[7] = 20; }, 7, 1, "9.00"},
        {"phase inverse leaves tIe>", [](dt_parameter& p) { p.block[1] = 2; }, 7, 0, "tIe>"},
        {"characteristic 7", [](dt_parameter& p) { p.block[1] = 7; }, 1, 1, "FR- FUSE"},
        {"characteristic 8", [](dt_parameter& p) { p.block[1] = 8; }, 1, 1, "---"},
        {"earth characteristic 3", [](dt_parameter& p) { p.block[10] = 3; }, 8, 1, "EXTREMLY_INVERSE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh block, so a change cannot leak into the next one.
        dt_parameter p = StagesOn();
        c.change(p);
        EXPECT_EQ(calc.FormatParameter(p, c.row, c.column), c.expected);
    }
}

TEST(CParaCalc, NamesAndFlags)
{
    const CParaCalc calc;
    const char* const names[] = {"DEFINITE_TIME", "NORMAL_INVERSE", "VERY_INVERSE", "EXTREMLY_INVERSE",
                                 "LONGTIME_INVERSE", "RI_INVERSE", "KENNLINIE_HH", "FR- FUSE"};
    for (int code = 0; code < 8; ++code)
        EXPECT_EQ(calc.CharacteristicName(static_cast<std::uint8_t>(code)), names[code]);
    EXPECT_EQ(calc.CharacteristicName(255), "---");
    // The index is the range type; 0 and 8 lie on either side of the valid types 1 to 7.
    const char* const suffixes[] = {"  ---", "  (W1)", "  (W2)", "  (W3)", "  (W4)",
                                    "  (W5)", "  (W6)", " relativ", "  ---"};
    for (int range = 0; range <= 8; ++range)
        EXPECT_EQ(calc.RangeSuffix(range), suffixes[range]);
    EXPECT_EQ(calc.RangeSuffix(-7), "  ---");
    // 0x05 has bits 0 and 2 set, so bit 0 reads "I" and bit 1 reads "0".
    EXPECT_EQ(calc.TripFlag(0x05, 0), "I");
    EXPECT_EQ(calc.TripFlag(0x05, 1), "0");
    EXPECT_EQ(calc.TripFlag(0x80, 7), "I");
    // Bit numbers outside 0 to 7 read "0" even though each bit of the byte is set.
    EXPECT_EQ(calc.TripFlag(0xFF, 8), "0");
    EXPECT_EQ(calc.TripFlag(0xFF, -1), "0");
    EXPECT_EQ(calc.off_code(), 255);
}

// Packs a record as four 16-bit currents, low byte first, followed by the flag byte. A raw value
// of 1000 (0x03E8) is stored as 0xE8, 0x03.
TripValueRecord Trip(std::uint16_t l1, std::uint16_t l2, std::uint16_t l3, std::uint16_t earth, std::uint8_t flags)
{
    TripValueRecord r{};
    const std::uint16_t raw[] = {l1, l2, l3, earth};
    for (int i = 0; i < 4; ++i) {
        r[2 * i] = static_cast<std::uint8_t>(raw[i]);
        r[2 * i + 1] = static_cast<std::uint8_t>(raw[i] >> 8);
    }
    r[8] = flags;
    // A non-zero filler: no expected text depends on it, so a formatter that picked up this byte
    // by mistake would show.
    r[9] = 0xEE;
    return r;
}

TEST(FormatTripValue, GivesEveryCellOfARecord)
{
    const CParaCalc calc;
    // 0x55 sets each second bit, so neighbouring flags differ and a swap would be noticed. Row and
    // bit numbers part at row 4, which shows "0" although bit 4 is set. In range W2 a raw current
    // counts 0.0325839 A per digit: 1000 gives 32.58 A, and 0x1234 = 4660 gives 151.84 A.
    const TripValueRecord r = Trip(1000, 2000, 300, 0x1234, 0x55);
    const std::vector<std::vector<std::string>> expected = {
        {"Ausloesung I>", "I"},
        {"Ausloesung I>>", "0"},
        {"Ausloesung Ie>", "I"},
        {"Ausloesung Ie>>", "0"},
        {"Kennlinie", "0"},
        {"Kennlinie", "I"},
        {"IE> Kennlinie", "0"},
        {"Externe Ausloesung", "I"},
        {"Externe Ausloesung", "I"},
        {"Auslösewert L1", "32.58    [ A ]"},
        {"Auslösewert L2", "65.17    [ A ]"},
        {"Auslösewert L3", "9.78    [ A ]"},
        {"Erde", "151.84    [ A ]"},
    };
    for (int row = 0; row < 13; ++row)
        for (int column = 0; column < 2; ++column) {
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
            EXPECT_EQ(calc.FormatTripValue(r, row, column, 2), expected[row][column]);
        }
    // In the relative range the digit value is divided by 16: 1000 * 0.0325839 / 16 = 2.04.
    EXPECT_EQ(calc.FormatTripValue(r, 9, 1, 7), "2.04  x I min");
    EXPECT_EQ(calc.FormatTripValue(r, 13, 0, 2), "");
    EXPECT_EQ(calc.FormatTripValue(r, -1, 0, 2), "");
    EXPECT_EQ(calc.FormatTripValue(r, 0, 2, 2), "");
}

// Restores the program-wide trip range type after each test.
class TripRange : public ::testing::Test {
protected:
    ~TripRange() override { vlk::SetTripRangeType(saved_); }
    // Read when the fixture is built, before the test body can change the setting; the destructor
    // then puts it back even if a check fails.
    std::int32_t saved_ = vlk::TripRangeType();
};

TEST_F(TripRange, StartsRelativeAndScalesTheCurrentsWhenSet)
{
    const CParaCalc calc;
    const TripValueRecord r = Trip(1000, 0, 0, 0, 0);
    // Holds only while no earlier test in the same process leaves another range type behind, so a
    // test that calls SetTripRangeType should use this fixture.
    EXPECT_EQ(vlk::TripRangeType(), 7);
    // Without a range argument the formatter falls back on the program-wide type, so the same
    // record changes its text after the setter runs.
    EXPECT_EQ(calc.FormatTripValue(r, 9, 1), "2.04  x I min");
    vlk::SetTripRangeType(2);
    EXPECT_EQ(calc.FormatTripValue(r, 9, 1), "32.58    [ A ]");
}

// Every text comes from the table the converter was given.
TEST(CParaCalc, TakesItsTextsFromItsResourceTable)
{
    // The units carry their own leading space: " A" here gives "20.00 A", where the default texts
    // give a wider gap. The name of a trip flag is joined from two entries, "Trip" and "I>".
    static constexpr vlk::StringText kEnglish[] = {
        {1459, "Rated current"}, {1490, " A"}, {1491, " x Is"}, {1462, "OFF"},
        {1467, "DEFINITE"},      {1480, "Trip"}, {1481, "I>"}, {57369, " x Imin"},
        {1461, "Factor I>"},
    };
    const vlk::ResourceTable table(vlk::BuiltinTexts{kEnglish, {}, {}});
    const CParaCalc calc(table);
    dt_parameter p = StagesOn();
    EXPECT_EQ(calc.FormatParameter(p, 0, 0), "Rated current  (W2)");
    EXPECT_EQ(calc.FormatParameter(p, 0, 1), "20.00 A");
    EXPECT_EQ(calc.FormatParameter(p, 1, 1), "DEFINITE");
    EXPECT_EQ(calc.FormatParameter(p, 2, 0), "Factor I>");
    EXPECT_EQ(calc.FormatParameter(p, 2, 1), "1.20 x Is");
    p.block[2] = 255;
    EXPECT_EQ(calc.FormatParameter(p, 2, 1), "OFF");
    const TripValueRecord r = Trip(1000, 0, 0, 0, 1);
    EXPECT_EQ(calc.FormatTripValue(r, 0, 0, 7), "Trip I>");
    EXPECT_EQ(calc.FormatTripValue(r, 9, 1, 7), "2.04  x Imin");
}

}  // namespace
