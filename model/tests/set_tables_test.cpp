/*
 * Checks the CSV text and the comparison rows made from parameter sets and a trip record. Most
 * tests start from the set built by Set() and change one byte or field, so that a differing line
 * can be traced to that change. Expected lines are searched for within the whole text, which
 * leaves the order of the rows unchecked.
 */
#include "model/set_tables.h"

#include <gtest/gtest.h>

#include "model/value_conversion.h"

namespace {

vlk::dt_parameter Set()
{
    vlk::dt_parameter p;
    vlk::SetDefaultParameters(p, 3);
    p.range_type = 2;
    // With the nominal current of 16.00 A, a factor of 1.5 gives the pickup of 24.00 A expected in
    // the CSV.
    p.block[vlk::param_byte::kFactorI1] = vlk::FactorACode(1.5);
    return p;
}

TEST(SetTables, CsvSplitsValuesFromTheirUnits)
{
    vlk::dt_parameter p = Set();
    // The off code is shown as EXIT, and its unit and pickup fields stay empty.
    p.block[vlk::param_byte::kFactorI2] = vlk::kOffCode;
    const std::string csv = vlk::ParameterCsv(vlk::CParaCalc(), p);
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "name,value,unit,pickup,pickup_unit");
    const std::string lines[] = {
        "Nennstrom  (W2),16.00,A,,\r\n",
        "Kennlinie,DEFINITE_TIME,,,\r\n",
        "Faktor I>,1.50,x Is,24.00,A\r\n",
        "Faktor I>>,EXIT,,,\r\n",
    };
    // The line break in front ties each match to the start of a line.
    for (const std::string& line : lines)
        EXPECT_NE(csv.find("\r\n" + line), std::string::npos) << line << "\n" << csv;
    EXPECT_NE(csv.find("Zeit tI>,0."), std::string::npos);
    EXPECT_NE(csv.find(",s,,\r\n"), std::string::npos);
}

TEST(SetTables, TripCsvLeavesOutTheRuleLine)
{
    vlk::TripValueRecord record{0xe8, 0x03, 0, 0, 0xd0, 0x07, 0xf4, 0x01, 0x18, 0xee};
    const std::string csv = vlk::TripCsv(vlk::CParaCalc(), record, 3, 7);
    EXPECT_EQ(csv.find("--------"), std::string::npos);
    EXPECT_NE(csv.find("Kennlinie,I,,,\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",x I min,,\r\n"), std::string::npos) << csv;
}

TEST(SetTables, ComparingMarksTheRowsThatDiffer)
{
    const vlk::dt_parameter a = Set();
    vlk::dt_parameter b = a;
    b.block[vlk::param_byte::kTimeI1] = 40;
    const auto same_type = vlk::CompareSets(vlk::CParaCalc(), a, b, "Hardware Typ");
    ASSERT_EQ(same_type.size(), 8u);
    for (const auto& row : same_type)
        EXPECT_EQ(row.differs, row.name == "Zeit tI>") << row.name;

    // A differing hardware type adds a row of its own at the front, so eight rows become nine.
    b.hardware_type = 1;
    const auto other_type = vlk::CompareSets(vlk::CParaCalc(), a, b, "Hardware Typ");
    ASSERT_EQ(other_type.size(), 9u);
    EXPECT_EQ(other_type[0].name, "Hardware Typ");
    EXPECT_EQ(other_type[0].first, "3");
    EXPECT_EQ(other_type[0].second, "1");
    EXPECT_TRUE(other_type[0].differs);
}

TEST(SetTables, FieldsWithCommasAreQuoted)
{
    // The comma forces quotes around the whole field, including the appended "  (W2)", and each
    // inner quote is doubled.
    constexpr vlk::StringText strings[] = {{1459, "Nennstrom, \"In\""}};
    vlk::ResourceTable texts(vlk::BuiltinTexts{strings, {}, {}});
    const std::string csv = vlk::ParameterCsv(vlk::CParaCalc(texts), Set());
    EXPECT_NE(csv.find("\r\n\"Nennstrom, \"\"In\"\"  (W2)\",16.00,"), std::string::npos) << csv;
}

}  // namespace
