// Runs the real zekctl binary against small fixture files.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "passwords/password_store.h"
#include "model/parameter_file.h"
#include "zekctl_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunResult;
using zekctl_test::kSampleHex;
using zekctl_test::Sample;
using zekctl_test::Zekctl;

// Fixture for the tests that need files of their own. GoogleTest builds a new object for each
// TEST_F, so no two tests share dir_, and fixed names such as "wrong" or "set.zek" cannot meet a
// file left by another test.
class ZekctlFiles : public ::testing::Test {
protected:
    // Writes the bytes unchanged, embedded NULs included, and returns the path as a string ready
    // for an argument list. A second call with the same name in one test replaces the first file's
    // content.
    std::string Put(const char* name, const std::string& bytes)
    {
        const fs::path path = dir_.path() / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement. A
        // named stream could still hold the bytes in its buffer when zekctl, a separate process,
        // opens the file.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    testsupport::TempDir dir_;
};

// The committed sample: hardware type 3, range W2, every stage on.
const char* const kSampleTable =
    "Nennstrom  (W2)\t20.00   [ A ]\t\n"
    "Kennlinie\tDEFINITE_TIME\t\n"
    "Faktor I>\t1.20   x Is\t24.00   [ A ]\n"
    "Zeit tI>\t0.50   [ s ]\t\n"
    "Faktor I>>\t4.00   x Is\t80.00   [ A ]\n"
    "Zeit tI>>\t0.10   [ s ]\t\n"
    "Ie>\t0.20   x Is\t4.00   [ A ]\n"
    "tIe>\t0.50   [ s ]\t\n";

TEST(ZekctlSample, IsAValidHardwareTypeThreeFileOfVersionTwo)
{
    vlk::dt_parameter p;
    // A fatal check, because the fields of p mean nothing unless the read succeeded.
    ASSERT_EQ(vlk::ReadParameterFile(Sample(), p), vlk::ParameterFileRead::Ok);
    // kSampleHex is 32 digits, or 16 bytes, so the file is longer than the set that --hex takes.
    // The file carries its own hardware type and range, which a --hex call has to give as options.
    EXPECT_EQ(fs::file_size(Sample()), 28u);
    EXPECT_EQ(p.hardware_type, 3);
    EXPECT_EQ(p.range_type, 2);
    EXPECT_TRUE(vlk::IsChecksumValid(p));
}

TEST(ZekctlShow, PrintsTheParameterViewOfAFile)
{
    // Neither --hardware nor --range is given, so both come from the file. In range W2 the pick-up
    // column is the factor times the nominal current: 1.20 x 20.00 A gives 24.00 A, and 0.20 x
    // 20.00 A gives 4.00 A.
    const RunResult r = Zekctl({"show", Sample().string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kSampleTable);
    EXPECT_EQ(r.err, "");
}

TEST(ZekctlShow, CsvGivesTheRowsWithTheirUnitsApart)
{
    const RunResult file = Zekctl({"show", Sample().string(), "--csv"});
    EXPECT_EQ(file.status, 0);
    // The header is 34 characters long and its line end sits at 34 and 35. A search from 40
    // therefore passes over it and finds the end of the first data row; the + 2 keeps that row's
    // own line end in the comparison.
    EXPECT_EQ(file.out.substr(0, file.out.find("\r\n", 40) + 2),
              "name,value,unit,pickup,pickup_unit\r\nNennstrom  (W2),20.00,A,,\r\n");
    // The pick-up keeps its unit as the value does.
    EXPECT_NE(file.out.find("\r\nFaktor I>,1.20,x Is,24.00,A\r\n"), std::string::npos) << file.out;
    const RunResult relative = Zekctl({"show", Sample().string(), "--range", "7", "--csv"});
    EXPECT_NE(relative.out.find("\r\nFaktor I>,1.20,x Is,1.50,x I min\r\n"), std::string::npos) << relative.out;
    // The trip view has no pick-up, yet its CSV rows keep the same five columns with the last two
    // empty. The rule line of the plain table must not appear, as it would be a row without data.
    const RunResult trip =
        Zekctl({"trip", "--hex", "e8030000d007f40118ee", "--hardware", "3", "--range", "2", "--csv"});
    EXPECT_EQ(trip.status, 0);
    EXPECT_EQ(trip.out.find("--------"), std::string::npos);
    EXPECT_NE(trip.out.find(",A,,\r\n"), std::string::npos) << trip.out;
}

// The JSON rows carry what the table shows, split as the CSV splits it.
TEST(ZekctlShow, JsonGivesEveryRowOfTheTableAsAnObject)
{
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> table;  // the same command without --json
        // The trip rows leave out the two pick-up keys altogether, while a show row without a
        // pick-up keeps them and holds null.
        std::vector<const char*> keys;
    };
    const char* const trip = "e8030000d007f40118ee";
    const Case cases[] = {
        {{"show", Sample().string(), "--json"}, {"show", Sample().string()},
         {"row", "name", "value", "unit", "shown", "pickup", "pickup_unit"}},
        {{"trip", "--hex", trip, "--hardware", "3", "--range", "2", "--json"},
         {"trip", "--hex", trip, "--hardware", "3", "--range", "2"}, {"row", "name", "value", "unit", "shown"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const RunResult r = Zekctl(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error);
        // Parsing the whole output also proves that nothing but the JSON document was printed to
        // stdout.
        ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out;
        ASSERT_TRUE(doc.isArray());
        // Every table line but the trip table's rule line is one object, in order.
        std::vector<std::string> lines;
        // The expected rows come from running the same command without --json, so a change in the
        // table's wording needs no change here, while a row missing from one of the two outputs is
        // noticed.
        std::istringstream table(Zekctl(c.table).out);
        for (std::string line; std::getline(table, line);)
            if (line.rfind("--------", 0) != 0)
                lines.push_back(line);
        const QJsonArray rows = doc.array();
        // Must be fatal: the loop below uses the JSON row's index to reach into lines.
        ASSERT_EQ(static_cast<std::size_t>(rows.size()), lines.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QJsonObject row = rows[i].toObject();
            // The count and the lookups belong together. The lookups find a missing key, and the
            // count finds an extra one.
            EXPECT_EQ(static_cast<std::size_t>(row.size()), c.keys.size());
            for (const char* key : c.keys)
                EXPECT_TRUE(row.contains(key)) << key;
            const std::string& line = lines[static_cast<std::size_t>(i)];
            const std::string name = line.substr(0, line.find('\t'));
            EXPECT_EQ(row["name"].toString().toStdString(), name);
            // Compares the shown text with the bytes right after the name's tab. The length is
            // taken from the UTF-8 form because std::string positions count bytes, whereas
            // QString's own size counts UTF-16 units and would differ for a letter such as the "ö"
            // in "Auslösewert".
            EXPECT_EQ(line.substr(name.size() + 1, row["shown"].toString().toUtf8().size()),
                      row["shown"].toString().toStdString());
        }
    }
    // Numbers are numbers, each with its unit apart; a text stays a text, and
    // a row without a pick-up has none.
    const QJsonArray rows =
        QJsonDocument::fromJson(QByteArray::fromStdString(Zekctl({"show", Sample().string(), "--json"}).out)).array();
    // Row 0 is the nominal current and row 1 the characteristic, so index 2 is 'Faktor I>'. The
    // "row" member counts from zero in the same way, and it is the number that the set command
    // takes in place of a name.
    const QJsonObject factor = rows[2].toObject();
    EXPECT_EQ(factor["row"].toInt(), 2);
    ASSERT_TRUE(factor["value"].isDouble()) << factor["value"].toString().toStdString();
    EXPECT_DOUBLE_EQ(factor["value"].toDouble(), 1.2);
    EXPECT_EQ(factor["unit"].toString(), "x Is");
    ASSERT_TRUE(factor["pickup"].isDouble()) << factor["pickup"].toString().toStdString();
    EXPECT_DOUBLE_EQ(factor["pickup"].toDouble(), 24.0);
    EXPECT_EQ(factor["pickup_unit"].toString(), "A");
    EXPECT_EQ(rows[1].toObject()["value"].toString(), "DEFINITE_TIME");
    // isNull is false for a key that is absent, so this asks for a pick-up key that is there and
    // holds null.
    EXPECT_TRUE(rows[1].toObject()["pickup"].isNull());
    const QJsonArray trips = QJsonDocument::fromJson(QByteArray::fromStdString(
        Zekctl({"trip", "--hex", trip, "--hardware", "3", "--range", "2", "--json"}).out)).array();
    // The row is found by name, as its position depends on how many flag rows the hardware type
    // has. If no row matches, l1 stays empty and the isDouble check below fails.
    QJsonObject l1;
    for (const auto& row : trips)
        if (row.toObject()["name"].toString() == "Auslösewert L1")
            l1 = row.toObject();
    EXPECT_TRUE(l1["value"].isDouble()) << l1["shown"].toString().toStdString();
    EXPECT_EQ(l1["unit"].toString(), "A");
    // The two output formats exclude each other, and giving both is a usage error instead of one
    // of them winning.
    EXPECT_EQ(Zekctl({"show", Sample().string(), "--json", "--csv"}).status, 2);
}

TEST(ZekctlShow, HexGivesTheSameTableAsTheFile)
{
    // Mixes both spellings of an option, "--hardware 3" and "--range=2". The result has to equal
    // the file's table to the byte.
    const RunResult r = Zekctl({"show", "--hex", kSampleHex, "--hardware", "3", "--range=2"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kSampleTable);
    // The same digits with capital letters: the case of a hex digit makes no difference.
    const RunResult upper = Zekctl({"show", "--hex", "1400062E1F0603040000000000000074", "--hardware", "3",
                                    "--range", "2"});
    EXPECT_EQ(upper.out, kSampleTable);
}

// The row order of the view, and the view's empty pick-up cell of a stage
// that is off (the converter alone gives "---" there).
TEST(ZekctlShow, HardwareAndRangeOptionsReplaceTheFilesValues)
{
    // The sample is a type 3 file in range W2, so both options override what the file says and the
    // rows follow the type given. Pick-ups are factor times 1.25: 4.00 becomes 5.00, 0.20 becomes
    // 0.25, and 0.90 gives 1.125, which prints as 1.12.
    const RunResult r = Zekctl({"show", Sample().string(), "--hardware", "10", "--range", "7"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "Nennstrom relativ\t1.25 x I min\t\n"
              "Ib\t4.00   x Is\t5.00 x I min\n"
              "Kennlinie\tDEFINITE_TIME\t\n"
              "Faktor I>\t1.20   x Is\t1.50 x I min\n"
              "Zeit tI>\t0.50   [ s ]\t\n"
              "Ie>\t0.20   x Is\t0.25 x I min\n"
              "tIe>\t0.50   [ s ]\t\n"
              "IE> Kennlinie\tDEFINITE_TIME\t\n"
              "Ie>>\t0.90   x Is\t1.12 x I min\n"
              "tIe>>\t0.10   [ s ]\t\n");

    // With both stages off, the value reads EXIT and the pick-up cell is empty, but the tab before
    // that cell stays, so each line keeps its columns. The time rows remain although their stages
    // are off. Hardware type 1 has no earth rows, which leaves six rows where type 3 shows eight.
    const RunResult off = Zekctl({"show", "--hex", "1400ff2eff060304000000000000ff00", "--hardware", "1",
                                  "--range", "2"});
    ASSERT_EQ(off.status, 0);
    EXPECT_EQ(off.out,
              "Nennstrom  (W2)\t20.00   [ A ]\t\n"
              "Kennlinie\tDEFINITE_TIME\t\n"
              "Faktor I>\tEXIT\t\n"
              "Zeit tI>\t0.50   [ s ]\t\n"
              "Faktor I>>\tEXIT\t\n"
              "Zeit tI>>\t0.10   [ s ]\t\n");
}

TEST_F(ZekctlFiles, AnOldFileShowsRangeTwo)
{
    // The explicit length keeps the NUL after "001", which would otherwise end the string. The
    // file is 4 + 2 + 14 = 20 bytes, against the 28 of the version two sample.
    const std::string file = Put("old.zek", std::string("001\0", 4) + std::string("\x14\x01", 2) +
                                                std::string(14, '\0'));
    const RunResult r = Zekctl({"show", file});
    ASSERT_EQ(r.status, 0);
    // Cuts out the first two lines: the inner find gives the first line end, the outer one the
    // next, and the + 1 keeps it. The W2 in the first row is the point here, as no --range was
    // given.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n', r.out.find('\n') + 1) + 1),
              "Nennstrom  (W2)\t20.00   [ A ]\t\nKennlinie\tNORMAL_INVERSE\t\n");
}

TEST(ZekctlTrip, PrintsTheTripViewOfEachFamily)
{
    // L1 = 1000, L2 = 0, L3 = 2000, earth = 500, flags 0x18, one unused byte.
    const char* const hex = "e8030000d007f40118ee";
    // Readings scale linearly and are rounded only for printing. 1000 shows as 32.58 and 2000 as
    // 65.17, not 65.16, so the unrounded value for 1000 lies near 32.585.
    const RunResult first = Zekctl({"trip", "--hex", hex, "--hardware", "1", "--range", "2"});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(first.out,
              "Ausloesung I>\t0\n"
              "Ausloesung I>>\t0\n"
              "Kennlinie\tI\n"
              "Externe Ausloesung\tI\n"
              "--------\t\n"
              "Auslösewert L1\t32.58    [ A ]\n"
              "Auslösewert L2\t0.00    [ A ]\n"
              "Auslösewert L3\t65.17    [ A ]\n");

    // The same bytes on the other family. The flags 0x18 now mark 'Ausloesung Ie>>' and
    // 'Kennlinie' instead of 'Kennlinie' and 'Externe Ausloesung', so a flag's meaning depends on
    // the hardware type. The earth reading gets a row only here: 500 shows as 1.02, half of L1's
    // 2.04 for 1000.
    const RunResult second = Zekctl({"trip", "--hex", hex, "--hardware", "10", "--range", "7"});
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out,
              "Ausloesung I>\t0\n"
              "Ausloesung Ie>\t0\n"
              "Ausloesung Ie>>\tI\n"
              "Kennlinie\tI\n"
              "IE> Kennlinie\t0\n"
              "Externe Ausloesung\t0\n"
              "--------\t\n"
              "Auslösewert L1\t2.04  x I min\n"
              "Auslösewert L2\t0.00  x I min\n"
              "Auslösewert L3\t4.07  x I min\n"
              "Erde\t1.02  x I min\n");
}

TEST_F(ZekctlFiles, BadInputFailsWithStatusTwoAndNothingOnStdout)
{
    const std::string text = Put("notes.txt", "hello\n");
    const std::string missing = (dir_.path() / "missing.zek").string();
    const std::string folder = dir_.path().string();
    const std::string fifo = (dir_.path() / "fifo.zek").string();
    // Nothing ever opens this FIFO for writing, so a plain blocking open for reading would hang
    // until the run's 120 second limit. The cases that use it need zekctl to look at the kind of
    // file first.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sample = Sample().string();
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    // Each case breaks one rule and keeps the rest valid where it can, so that the failure has a
    // single cause. The hex with a sign still has 32 characters, the short one has 31 digits, and
    // the trip hex cases differ from the valid 20 digits only in length. 4294967296 is 2^32, which
    // a conversion cut to 32 bits would turn into 0.
    const Case cases[] = {
        {"no command", {}},
        {"unknown command", {"frobnicate"}},
        {"unknown option", {"show", sample, "--colour", "red"}},
        {"unknown short option", {"show", "-x", sample}},
        {"option without value", {"show", sample, "--range"}},
        {"repeated option", {"show", sample, "--range", "1", "--range", "2"}},
        {"show without input", {"show"}},
        {"show with two files", {"show", sample, sample}},
        {"show with file and hex", {"show", sample, "--hex", kSampleHex}},
        {"hex one digit short",
         {"show", "--hex", std::string(kSampleHex).substr(1), "--hardware", "3", "--range", "2"}},
        {"hex with a non-hex digit",
         {"show", "--hex", "1400062e1f06030400000000000000zz", "--hardware", "3", "--range", "2"}},
        {"hex with a sign", {"show", "--hex", "+400062e1f0603040000000000000074", "--hardware", "3", "--range", "2"}},
        {"hex without hardware", {"show", "--hex", kSampleHex, "--range", "2"}},
        {"hex without range", {"show", "--hex", kSampleHex, "--hardware", "3"}},
        {"range not a number", {"show", sample, "--range", "two"}},
        {"hardware with trailing text", {"show", sample, "--hardware", "3x"}},
        {"range beyond i32", {"show", sample, "--range", "4294967296"}},
        {"range beyond 7", {"show", sample, "--range", "8"}},
        {"hex with range 0", {"show", "--hex", kSampleHex, "--hardware", "3", "--range", "0"}},
        {"missing file", {"show", missing}},
        {"folder", {"show", folder}},
        {"a FIFO without a writer", {"show", fifo}},
        {"write of a FIFO", {"write", fifo}},
        {"not a parameter file", {"show", text}},
        {"trip without hex", {"trip", "--hardware", "1", "--range", "2"}},
        {"trip with a file", {"trip", sample, "--hex", "00000000000000000000", "--hardware", "1", "--range", "2"}},
        {"trip without range", {"trip", "--hex", "00000000000000000000", "--hardware", "1"}},
        {"trip hex too long", {"trip", "--hex", "0000000000000000000000", "--hardware", "1", "--range", "2"}},
        {"trip hex of odd length", {"trip", "--hex", "000000000000000000000", "--hardware", "1", "--range", "2"}},
        {"trip hex with a range beyond 7",
         {"trip", "--hex", "00000000000000000000", "--hardware", "1", "--range", "99"}},
        {"help of an unknown command", {"help", "frobnicate"}},
        {"a group without its command", {"line"}},
        {"read with a file", {"read", sample}},
        {"read with a range beyond 7", {"read", "--range", "8"}},
        {"read with range 0", {"read", "--range", "0"}},
        {"read -o without a file", {"read", "-o"}},
        {"trip of the relay with a hardware type", {"trip", "--hardware", "3"}},
        {"trip of the relay with a bad range", {"trip", "--range", "9"}},
        {"write without a file", {"write"}},
        {"write of a missing file", {"write", missing}},
        {"write of no parameter file", {"write", text}},
        {"diff of one set", {"diff", sample}},
        {"diff with a missing file", {"diff", sample, missing}},
        {"diff with a bad range", {"diff", sample, sample, "--range", "W2"}},
        {"info with an argument", {"info", "now"}},
        {"hub default-mapping beyond the table", {"hub", "default-mapping", "11"}},
        {"hub default-mapping below the table", {"hub", "default-mapping", "-1"}},
        {"hub default-mapping of a name", {"hub", "default-mapping", "serial"}},
        {"password command with an argument", {"password", "set-write", "geheim"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = Zekctl(c.args);
        // The three checks make up the contract for scripts: status 2 for bad input, nothing on
        // stdout that could be taken for a result, and some message on stderr. The wording is left
        // open here; other tests pin it where it matters.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err, "");
    }
}

TEST_F(ZekctlFiles, NewWritesTheDefaultSetOfAHardwareType)
{
    const std::string file = (dir_.path() / "neu.zek").string();
    const RunResult made = Zekctl({"new", "--hardware", "3", "-o", file});
    ASSERT_EQ(made.status, 0) << made.err;
    vlk::dt_parameter read;
    ASSERT_EQ(vlk::ReadParameterFile(file, read), vlk::ParameterFileRead::Ok);
    // The expected set comes from the model's own defaults, so the command has to write exactly
    // what the library defines for type 3, with a valid checksum.
    vlk::dt_parameter expected;
    vlk::SetDefaultParameters(expected, 3);
    EXPECT_EQ(read, expected);
    EXPECT_TRUE(vlk::IsChecksumValid(read));

    // Asks for type 6 while the file holds type 3, so an overwrite would show in the type read
    // back below. Only --force may replace the file.
    EXPECT_EQ(Zekctl({"new", "--hardware", "6", "-o", file}).status, 2) << "an existing file stays";
    EXPECT_EQ(vlk::ReadParameterFile(file, read), vlk::ParameterFileRead::Ok);
    EXPECT_EQ(read.hardware_type, 3);
    ASSERT_EQ(Zekctl({"new", "--hardware", "6", "-o", file, "--force"}).status, 0);
    EXPECT_EQ(vlk::ReadParameterFile(file, read), vlk::ParameterFileRead::Ok);
    EXPECT_EQ(read.hardware_type, 6);
    // --force lifts the check for an existing file and nothing else: an unknown hardware type is
    // still refused, and so is a missing one, since there is no default type.
    for (const char* wrong : {"5", "0", "x"})
        EXPECT_EQ(Zekctl({"new", "--hardware", wrong, "-o", file, "--force"}).status, 2) << wrong;
    EXPECT_EQ(Zekctl({"new", "-o", file, "--force"}).status, 2);
}

// Every command that takes --hardware takes only the model's hardware
// types, and refuses any other in the same words.
TEST_F(ZekctlFiles, EveryCommandTakesOnlyTheKnownHardwareTypes)
{
    // Only a path at first. The new command is run on it with wrong types, and the check after the
    // loop proves that it refuses them before it creates the file.
    const std::string file = (dir_.path() / "any.zek").string();
    const std::string sample = Sample().string();
    // 5 lies between the known types 4 and 6, so a check of the lowest and highest type would let
    // it through. -1 starts with a dash and must still be read as the option's value, because the
    // message has to quote it.
    for (const char* wrong : {"99", "5", "0", "-1"}) {
        const std::vector<std::vector<std::string>> commands = {
            {"show", sample, "--hardware", wrong},
            {"show", "--hex", kSampleHex, "--hardware", wrong, "--range", "2"},
            {"trip", "--hex", "e8030000d007f40118ee", "--hardware", wrong, "--range", "2"},
            {"new", "--hardware", wrong, "-o", file},
        };
        for (const auto& args : commands) {
            SCOPED_TRACE(args[0] + " --hardware " + wrong);
            const RunResult r = Zekctl(args);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, std::string("zekctl: --hardware must be 1, 2, 3, 4, 6 or 10, not ") + wrong + "\n");
        }
    }
    EXPECT_FALSE(fs::exists(file));
    // The sample is of type 3, but each known type can be put in its place for viewing, so the
    // file's own type does not limit the option.
    for (const char* known : {"1", "2", "3", "4", "6", "10"})
        EXPECT_EQ(Zekctl({"show", sample, "--hardware", known}).status, 0) << known;
}

// set takes a value as the table shows it, converts it with the edit
// dialogs' rules and refuses one outside their limits, naming them.
TEST_F(ZekctlFiles, SetChangesOneRowWithinItsLimits)
{
    testsupport::TestEnvironment env;  // the I>> password's settings
    const std::string file = (dir_.path() / "set.zek").string();
    ASSERT_EQ(Zekctl({"new", "--hardware", "3", "-o", file}).status, 0);
    // No I>> password is set in this fresh environment, yet the steps below expect this one to be
    // accepted, so a default applies. The second file differs from it only in case, which must be
    // enough for a refusal.
    const std::string igr = Put("igr", "qmv\n");
    const std::string wrong = Put("wrong", "QMV\n");
    struct Step {
        std::vector<std::string> words;  // ROW VALUE [options]
        int status;
        std::string out_or_err;  // stdout when it succeeds, else the message
    };
    // The steps run in order on one file and build on each other. 'Faktor (a)' can be set only
    // after the characteristic has become NORMAL_INVERSE. The refused 2.51 must leave the 2.25
    // before it. Input is lenient in form: a decimal comma, a row number for a name, a lower case
    // word and doubled spaces in a name all work. A value outside the limits and a text that is no
    // value get different messages, and a wrong password gives status 4, not 2.
    const Step steps[] = {
        {{"Faktor I>", "1.5"}, 0, "Faktor I>\t1.50   x Is\n"},
        {{"2", "2,25"}, 0, "Faktor I>\t2.25   x Is\n"},
        {{"Faktor I>", "2.51"}, 2, "zekctl: 'Faktor I>' takes 0.9 .. 2.5, not 2.51\n"},
        {{"Zeit tI>", "0.03"}, 2, "zekctl: 'Zeit tI>' takes 0.04 .. 300, not 0.03\n"},
        {{"Zeit tI>", "12"}, 0, "Zeit tI>\t12.00   [ s ]\n"},
        {{"Ie>", "EXIT"}, 0, "Ie>\tEXIT\n"},
        {{"Ie>", "many"}, 2, "zekctl: 'many' is no value of 'Ie>' (0.2 .. 2.5)\n"},
        {{"Kennlinie", "normal_inverse"}, 0, "Kennlinie\tNORMAL_INVERSE\n"},
        {{"Faktor (a)", "0.5"}, 0, "Faktor (a)\t0.50\n"},  // the inverse characteristic's multiplier
        {{"Nennstrom relativ", "3.6"}, 2, "zekctl: 'Nennstrom relativ' takes 1 .. 3.5, not 3.6\n"},
        {{"Nennstrom  relativ", "1.5"}, 0, "Nennstrom relativ\t1.50 x I min\n"},
        {{"Faktor I>>", "5", "--password-file", wrong}, 4, "zekctl: the I>> password is wrong; nothing was changed\n"},
        {{"Faktor I>>", "5", "--password-file", igr}, 0, "Faktor I>>\t5.00   x Is\n"},
        {{"Ie>>", "1"}, 2, "zekctl: the set has no row 'Ie>>' (see zekctl show " + file + ")\n"},
        {{"99", "1"}, 2, "zekctl: the set has no row '99' (see zekctl show " + file + ")\n"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.words[0] + " = " + step.words[1]);
        std::vector<std::string> args = {"set", file};
        args.insert(args.end(), step.words.begin(), step.words.end());
        const RunResult r = Zekctl(args);
        EXPECT_EQ(r.status, step.status) << r.err;
        // Compares the whole text of the stream that counts: the changed row on success, else the
        // message.
        EXPECT_EQ(step.status == 0 ? r.out : r.err, step.out_or_err);
    }
    vlk::dt_parameter set;
    ASSERT_EQ(vlk::ReadParameterFile(file, set), vlk::ParameterFileRead::Ok);
    // The successful steps changed bytes that the checksum covers, so it must have been brought up
    // to date along with them.
    EXPECT_TRUE(vlk::IsChecksumValid(set));
    // Shows what the steps add up to. 'Zeit tI>' was set to 12 but has no row any more, as 'Faktor
    // (a)' takes its place under the inverse characteristic. Pick-ups use the new nominal value of
    // 1.50: 2.25 x 1.50 = 3.375 prints as 3.38, and 5.00 x 1.50 gives 7.50.
    EXPECT_EQ(Zekctl({"show", file}).out,
              "Nennstrom relativ\t1.50 x I min\t\n"
              "Kennlinie\tNORMAL_INVERSE\t\n"
              "Faktor I>\t2.25   x Is\t3.38 x I min\n"
              "Faktor (a)\t0.50\t\n"
              "Faktor I>>\t5.00   x Is\t7.50 x I min\n"
              "Zeit tI>>\t0.04   [ s ]\t\n"
              "Ie>\tEXIT\t\n"
              "tIe>\t0.10   [ s ]\t\n");

    // Types beyond 1 and 3 have no editors but the range's.
    const std::string qol = (dir_.path() / "qol.zek").string();
    ASSERT_EQ(Zekctl({"new", "--hardware", "6", "-o", qol}).status, 0);
    const RunResult refused = Zekctl({"set", qol, "Faktor I>", "1.5"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "zekctl: 'Faktor I>' cannot be changed on hardware type 6\n");
}

// Settings that cannot be read, or that do not parse whole, refuse the
// write and the change of the I>> stage before any relay is asked, naming
// the file; a FIFO in their place is refused at once, never waited on.
TEST(ZekctlWrite, MachineSettingsThatCannotBeReadOrAreDamagedRefuseThePasswords)
{
    testsupport::TestEnvironment env;
    const fs::path password = env.root() / "password";
    std::ofstream(password) << "geheim\n";
    // Both passwords are stored while the settings are still whole. This gives the test a real
    // settings file to damage, and a password file that would be accepted if the settings could be
    // read.
    ASSERT_EQ(Zekctl({"password", "seed-initial", "--password-file", password.string()}).status, 0);
    ASSERT_EQ(Zekctl({"password", "set-write", "--password-file", password.string()}).status, 0);
    const fs::path file = env.machine_registry() / "software" / "vlk" / "vintra" / "prefs" / "@values.ini";
    const std::string whole = testsupport::ReadFile(file);
    // Finds the entry that the first case cuts. The check is fatal because npos would make the cut
    // below meaningless.
    const std::size_t write_line = whole.find("\"SetPraZek\"");
    ASSERT_NE(write_line, std::string::npos);
    const std::string damaged = "damaged (a line that does not parse, or cut off) in " + file.string();
    const fs::path set = env.root() / "igr.zek";
    // A copy, because the set command runs on it in each case and must not be able to touch the
    // committed sample.
    ASSERT_EQ(fs::copy_file(Sample(), set), true);
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string why;
    };
    // Returns a function that writes the text later, when its case is run. The text is captured by
    // value because the argument is a temporary that is gone by then; file outlives the cases, so
    // a reference to it will do.
    const auto put = [&](const std::string& text) { return [&, text] { std::ofstream(file) << text; }; };
    const Case cases[] = {
        {"the write password's line cut before its closing quote",
         put(whole.substr(0, whole.find('\n', write_line) - 1)), damaged},
        {"the file cut to 40 bytes", put(whole.substr(0, 40)), damaged},
        {"a folder", [&] { fs::create_directory(file); }, "input/output error in " + file.string()},
        {"a FIFO", [&] { ::mkfifo(file.c_str(), 0644); }, "not a regular file of at most 16 MiB in " + file.string()},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); },
         "not a regular file of at most 16 MiB in " + file.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case leaves a different kind of thing at this path, and the next one has to start
        // from nothing. Opening a leftover FIFO to write would block, and creating a folder or
        // link over an existing entry would fail. For a link, remove_all takes away the link and
        // not its target.
        fs::remove_all(file);
        c.make();
        // The password given is the right one, so only the state of the settings can cause the
        // refusal. The message must carry the reason and the path, and say that nothing was
        // written.
        const RunResult write = Zekctl({"write", Sample().string(), "--password-file", password.string()});
        EXPECT_EQ(write.status, 4);
        EXPECT_EQ(write.err, "zekctl: the write password cannot be read (" + c.why + "); nothing was written\n");
        EXPECT_EQ(write.out, "");
        const RunResult igr = Zekctl({"set", set.string(), "Faktor I>>", "5", "--password-file", password.string()});
        EXPECT_EQ(igr.status, 4);
        EXPECT_EQ(igr.err, "zekctl: the I>> password cannot be read (" + c.why + "); nothing was changed\n");
        // Storing a new password is refused as well, so damaged settings are not simply replaced.
        // It has its own status, 5, where a password that cannot be checked gives 4.
        const RunResult change = Zekctl({"password", "set-write", "--password-file", password.string()});
        EXPECT_EQ(change.status, 5) << change.err;
    }
    // Compared byte for byte after the last case, so none of the refused set commands may have
    // changed the copy.
    EXPECT_EQ(testsupport::ReadFile(set), testsupport::ReadFile(Sample()));
}

// A password file is a regular file of a line or two: a device, a FIFO or
// endless input is refused at once with a message, never read without end.
TEST(ZekctlWrite, APasswordFileThatIsNoSmallRegularFileIsRefused)
{
    testsupport::TestEnvironment env;
    const fs::path password = env.root() / "password";
    std::ofstream(password) << "geheim\n";
    // Stores a write password first, so that the source named by --password-file is the only thing
    // wrong in the cases below.
    ASSERT_EQ(Zekctl({"password", "set-write", "--password-file", password.string()}).status, 0);
    const fs::path fifo = env.root() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string file;
        std::string stdin_text;
        std::string why;
    };
    // "-" reads the password from stdin, where the kind of file cannot decide, so a length limit
    // does: 5000 characters exceed the 4096 bytes allowed.
    const Case cases[] = {
        {"/dev/zero", "", "not a regular file"},
        {fifo.string(), "", "not a regular file"},
        {"-", std::string(5000, 'x'), "longer than 4096 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const RunResult r = Zekctl({"write", Sample().string(), "--password-file", c.file}, c.stdin_text);
        // A password source that cannot be used counts as bad input, status 2. Status 4 is kept
        // for a password that was read but is wrong, or that cannot be checked.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "zekctl: cannot read a password from '" + c.file + "' (" + c.why + ")\n");
    }
}

TEST(ZekctlHelp, DescribesTheCommands)
{
    // All three spellings of general help must succeed and print to stdout, so that the text can
    // be piped.
    for (const char* word : {"--help", "-h", "help"}) {
        SCOPED_TRACE(word);
        const RunResult r = Zekctl({word});
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("show"), std::string::npos);
        EXPECT_NE(r.out.find("trip"), std::string::npos);
        EXPECT_EQ(r.err, "");
    }
    const RunResult show = Zekctl({"show", "--help"});
    EXPECT_EQ(show.status, 0);
    // rfind with position 0 can match only at the very start, which makes it a prefix test.
    EXPECT_EQ(show.out.rfind("usage: zekctl show ", 0), 0u);
    // Every option of a command is listed with its sentence.
    for (const char* option : {"--hex HEX", "--hardware N", "--range N", "--csv", "--json", "-v, --verbose",
                               "-q, --quiet"})
        EXPECT_NE(show.out.find(std::string(option) + "  "), std::string::npos) << option << "\n" << show.out;
    // Both ways of asking must give the same text. The check after it makes sure that this is real
    // help, as two empty outputs would be equal too.
    EXPECT_EQ(Zekctl({"help", "read"}).out, Zekctl({"read", "-h"}).out);
    EXPECT_NE(Zekctl({"help", "read"}).out.find("-o, --output FILE"), std::string::npos);
}

// A group's word with --help (or after help) lists the group's commands.
TEST(ZekctlHelp, AGroupListsItsCommands)
{
    // The members are full command names, group word included, as the user types them and as the
    // listing prints them.
    const std::map<std::string, std::vector<std::string>> groups = {
        {"hub", {"hub default-mapping", "hub clients"}},
        {"line", {"line ports", "line connect", "line disconnect", "line forget"}},
        {"password", {"password set-write", "password delete-write", "password set-igr", "password seed-initial"}},
        {"palm", {"palm folder", "palm list", "palm show", "palm import", "palm export"}},
    };
    for (const auto& [group, members] : groups) {
        SCOPED_TRACE(group);
        const RunResult r = Zekctl({group, "--help"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // The usage line has to name the group itself and leave COMMAND open, which tells it apart
        // from the help of a single command.
        EXPECT_EQ(r.out.rfind("usage: zekctl " + group + " COMMAND", 0), 0u) << r.out;
        for (const std::string& member : members)
            EXPECT_NE(r.out.find("  " + member + " "), std::string::npos) << member << "\n" << r.out;
        // The short option and the help command must give the same bytes as --help, so the members
        // need checking only once.
        EXPECT_EQ(Zekctl({group, "-h"}).out, r.out);
        EXPECT_EQ(Zekctl({"help", group}).out, r.out);
    }
    // Without --help a bare group word is an error: status 2, with the choices named on stderr in
    // a single line.
    const RunResult bare = Zekctl({"hub"});
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.err, "zekctl: 'hub' needs one of: hub default-mapping, hub clients\n");
}

}  // namespace
