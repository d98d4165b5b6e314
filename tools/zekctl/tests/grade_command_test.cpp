// zekctl grade on parameter files of a feeder and its incomer.

#include <gtest/gtest.h>

#include "model/parameter_file.h"
#include "model/value_conversion.h"
#include "testsupport/sample_sets.h"
#include "zekctl_run.h"

namespace {

using testsupport::RunResult;
using zekctl_test::Zekctl;

using testsupport::DefiniteTimeSet;

// Holds the set files of one test in a temporary folder; Put writes a set there and returns the
// path that the command line takes, to which a test may append a ratio.
class ZekctlGrade : public ::testing::Test {
protected:
    std::string Put(const std::string& name, const vlk::dt_parameter& block)
    {
        const auto path = dir_.path() / name;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns a string.
        EXPECT_EQ(vlk::WriteParameterFile(path, block), vlk::ParameterFileWrite::Ok);
        return path.string();
    }
    testsupport::TempDir dir_;
};

// The table names each pair and stage; the status says whether all grade.
TEST_F(ZekctlGrade, TellsEachPairsSmallestMarginAndWhetherAllGrade)
{
    const std::string feeder = Put("feeder.zek", DefiniteTimeSet(1.0, 0.2));
    const std::string incomer = Put("incomer.zek", DefiniteTimeSet(1.0, 0.6));
    // The expected current is worked out with the model's own conversions and scaled by the
    // incomer's ratio of 400/1, since the table gives primary amperes. It is then printed to one
    // decimal, as the table does.
    const double at = 400 * vlk::FactorA(vlk::FactorACode(1.0)) * vlk::RatedCurrent(0, 2);
    char current[32];
    std::snprintf(current, sizeof current, "%.1f", at);

    const RunResult ok = Zekctl({"grade", feeder + ":100/1", incomer + ":400/1"});
    ASSERT_EQ(ok.status, 0) << ok.err;
    // The phase margin is the difference of the two delays: 0.6 - 0.2 = 0.400 s. The earth stage
    // still gets its row, and "not compared" does not spoil status 0.
    EXPECT_EQ(ok.out, "downstream\tupstream\tstage\tmargin [s]\tat [A (primary)]\tupstream alone from [A (primary)]\t"
                      "verdict\n" +
                          feeder + "\t" + incomer + "\tphase\t0.400\t" + current + "\t-\tgrades\n" + feeder + "\t" +
                          incomer + "\tearth\t-\t-\t-\tnot compared\n");

    // Asking for 0.45 s puts the same 0.400 s below the limit. The table is still printed, and
    // status 1 tells this verdict from a bad command line, which gives 2.
    const RunResult short_margin = Zekctl({"grade", feeder + ":100/1", incomer + ":400/1", "--margin", "0.45"});
    EXPECT_EQ(short_margin.status, 1);
    EXPECT_NE(short_margin.out.find("margin too small"), std::string::npos);

    const RunResult json = Zekctl({"grade", "--json", feeder, incomer});
    ASSERT_EQ(json.status, 0) << json.err;
    // Without ratios the margin stays 0.400, but the current is in the relays' own amperes, so the
    // unit is "A" and 16.0 is not scaled by 400.
    EXPECT_NE(json.out.find("\"margin\": 0.400, \"current\": 16.0, \"upstream_alone_from\": null, \"unit\": \"A\""),
              std::string::npos)
        << json.out;

    // Reversed, the incomer is the feeder: the faster relay is upstream.
    const RunResult reversed = Zekctl({"grade", incomer + ":400/1", feeder + ":100/1"});
    // Swapped, the margin would be 0.2 - 0.6 = -0.4 s, a verdict with status 1 and not an error.
    EXPECT_EQ(reversed.status, 1);
    EXPECT_NE(reversed.out.find("upstream trips first"), std::string::npos);
}

TEST_F(ZekctlGrade, RefusesRatiosAndSetsItCannotGrade)
{
    const std::string amperes = Put("a.zek", DefiniteTimeSet(1.0, 0.2));
    // The third argument 7 selects the relative range, so this set's currents have another unit
    // than those of the first.
    const std::string relative = Put("r.zek", DefiniteTimeSet(1.0, 0.6, 7));
    struct Case {
        std::vector<std::string> words;
        std::string message;
    };
    // Each entry is meant to trip one check: too few sets, a ratio of zero, negative, too large or
    // unreadable, ratios missing or given for some sets only, a zero margin, a missing file.
    const Case cases[] = {
        {{amperes}, "two or more sets"},
        {{amperes + ":0", relative + ":400"}, "must be above 0"},
        {{amperes + ":-100/1", relative + ":400"}, "must be above 0"},
        {{amperes + ":1e9", relative + ":400"}, "outside 0.01 to 100000"},
        {{amperes + ":x/1", relative + ":400"}, "is no ratio"},
        {{amperes, relative}, "needs a ratio: the sets' currents are in different units"},
        {{amperes + ":100", relative}, "needs a ratio"},
        {{amperes, amperes + ":100"}, "give a ratio for every set or for none"},
        {{amperes, relative + ":400", "--margin", "0"}, "--margin takes seconds"},
        {{amperes, (dir_.path() / "gone.zek").string()}, "cannot open"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"grade"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        const RunResult r = Zekctl(words);
        EXPECT_EQ(r.status, 2) << c.message;
        // A refusal leaves stdout empty, so a script cannot take part of a table for a result.
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Mixed units grade once both have their ratio.
    EXPECT_EQ(Zekctl({"grade", amperes + ":100/1", relative + ":2000"}).status, 0);
}

// A file whose name has a colon is that file, not a file and a ratio.
TEST_F(ZekctlGrade, AFileNameWithAColonIsTheFile)
{
    // The part after the colon, "7.zek", must not be read as a ratio; no ratio is given for the
    // incomer either, so the sets grade in their own unit.
    const std::string colon = Put("bay:7.zek", DefiniteTimeSet(1.0, 0.2));
    const std::string incomer = Put("incomer.zek", DefiniteTimeSet(1.5, 0.6));
    const RunResult r = Zekctl({"grade", colon, incomer});
    ASSERT_EQ(r.status, 0) << r.err;
    // The row must show the whole path, colon included, which fails if the name was cut at the
    // colon.
    EXPECT_NE(r.out.find(colon + "\t" + incomer + "\tphase"), std::string::npos) << r.out;
}

}  // namespace
