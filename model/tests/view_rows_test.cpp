/*
 * Checks which rows the parameter and trip views show for a hardware type, and what text their
 * cells hold. ParameterViewRows and TripViewRows return row numbers in display order;
 * ParameterViewCell and TripViewCell turn such a number and a column into text, with CParaCalc
 * doing the formatting. Row numbers are identifiers, not positions, so a list may skip some or
 * show them out of order.
 */
#include "model/view_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vlk::kTripSeparator;

TEST(ParameterViewRows, FollowTheHardwareType)
{
    struct Case {
        std::int32_t type;
        std::vector<int> rows;
    };
    // The vectors are compared in order, so row 11 must come second on type 10. That type has no
    // rows 4 and 5, the I>> stage.
    const Case cases[] = {
        {0, {0, 1, 2, 3, 4, 5}},
        {1, {0, 1, 2, 3, 4, 5}},
        {2, {0, 1, 2, 3, 4, 5}},
        {3, {0, 1, 2, 3, 4, 5, 6, 7}},
        {4, {0, 1, 2, 3, 4, 5, 6, 7}},
        {6, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {7, {0, 1, 2, 3, 4, 5}},
        {10, {0, 11, 1, 2, 3, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(vlk::ParameterViewRows(c.type), c.rows);
    }
}

TEST(TripViewRows, FollowTheHardwareType)
{
    const int s = kTripSeparator;
    struct Case {
        std::int32_t type;
        std::vector<int> rows;
    };
    // Types 6 and 10 take rows 3, 5, 6 and 8 in place of 4 and 7. The separator always stands
    // before row 9, and types 1 and 2 lack rows 2 and 12.
    const Case cases[] = {
        {0, {0, 1, 2, 4, 7, s, 9, 10, 11, 12}},
        {1, {0, 1, 4, 7, s, 9, 10, 11}},
        {2, {0, 1, 4, 7, s, 9, 10, 11}},
        {3, {0, 1, 2, 4, 7, s, 9, 10, 11, 12}},
        {4, {0, 1, 2, 4, 7, s, 9, 10, 11, 12}},
        {6, {0, 1, 2, 3, 5, 6, 8, s, 9, 10, 11, 12}},
        {10, {0, 2, 3, 5, 6, 8, s, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(vlk::TripViewRows(c.type), c.rows);
    }
}

// The view leaves the pick-up column empty for a stage that is off, where
// the converter itself gives "---" for some rows.
TEST(ParameterViewCell, PickupColumnOfTheView)
{
    const vlk::CParaCalc calc;
    vlk::dt_parameter on;
    on.block = {20, 0, 6, 46, 31, 6, 3, 4, 0, 0, 0, 0, 0, 11, 9, 0};
    on.range_type = 2;
    on.hardware_type = 10;
    vlk::dt_parameter off = on;
    // Code 255 in a factor byte switches its stage off.
    for (std::size_t byte : {2, 4, 6, 13})
        off.block[byte] = 255;

    for (int row = 0; row <= 11; ++row) {
        SCOPED_TRACE(row);
        const bool factor_row = row == 2 || row == 4 || row == 6 || row == 9 || row == 11;
        EXPECT_EQ(vlk::ParameterViewCell(calc, on, row, 0), calc.FormatParameter(on, row, 0));
        EXPECT_EQ(vlk::ParameterViewCell(calc, off, row, 1), calc.FormatParameter(off, row, 1));
        EXPECT_EQ(vlk::ParameterViewCell(calc, on, row, 2), factor_row ? calc.FormatParameter(on, row, 2) : "");
        EXPECT_EQ(vlk::ParameterViewCell(calc, off, row, 2), "");
    }
    // In W2 code 20 is 16 + 20 * 0.2 = 20 A and factor code 6 is 0.9 + 6 * 0.05 = 1.2, which makes
    // 24 A.
    EXPECT_EQ(vlk::ParameterViewCell(calc, on, 2, 2), "24.00   [ A ]");
}

TEST(TripViewCell, FlagsOfEachFamilyAndTheSeparator)
{
    const vlk::CParaCalc calc;
    vlk::TripValueRecord r{};
    // Two bits are set, and the families read them differently: the first as characteristic and
    // external trip, the second as Ie>> and characteristic. Using a row of the wrong family would
    // therefore show a plausible but different flag.
    r[8] = 0x18;
    struct Case {
        const char* what;
        int row;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"first family inverse", 4, "Kennlinie", "I"},
        {"first family external", 7, "Externe Ausloesung", "I"},
        {"second family Ie>>", 3, "Ausloesung Ie>>", "I"},
        {"second family phase characteristic", 5, "Kennlinie", "I"},
        {"second family external", 8, "Externe Ausloesung", "0"},
        {"separator", kTripSeparator, "--------", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(vlk::TripViewCell(calc, r, c.row, 0, 7), c.name);
        EXPECT_EQ(vlk::TripViewCell(calc, r, c.row, 1, 7), c.value);
    }
}

}  // namespace
