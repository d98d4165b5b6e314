// The real zekctl binary on the handheld: a folder of the test's own named
// in an isolated user registry, set files made by the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "model/parameter_file.h"
#include "palmcallwire/handheld_folder.h"
#include "palmcallwire/palm_database.h"
#include "palmcallwire/set_names.h"
#include "palmcallwire/set_store.h"
#include "pdb_image.h"
#include "zekctl_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunResult;
using zekctl_test::Sample;
using zekctl_test::Contains;
using zekctl_test::Zekctl;

// Every path below a folder, for "nothing was written here".
std::vector<std::string> Tree(const fs::path& folder)
{
    // Paths are made relative and sorted because directory iteration has no fixed order; two
    // results can then be compared as a whole. File contents are not looked at, so a file
    // rewritten in place does not show.
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        paths.push_back(fs::relative(entry.path(), folder).string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Gives each test a handheld folder and a PC folder under its own environment root. PutSets writes
// a set file from an image built by the test and Stored parses it back, so what the binary reads
// and writes is checked independently of its own output. PcFile makes the files to import.
class ZekctlPalm : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(handheld_);
        fs::create_directory(pc_);
        // A fatal failure in SetUp keeps the test body from running, so no command is started
        // without the test's own handheld folder being set.
        ASSERT_EQ(palm::SetHandheldFolder(handheld_), vlk::RegStatus::Ok);
    }
    fs::path StoreFile() const { return handheld_ / palm::kStoreFileName; }
    void PutSets(const std::vector<pdb_image::Set>& sets) { pdb_image::Put(StoreFile(), pdb_image::Image(sets)); }
    palm::PalmDatabase Stored()
    {
        palm::PalmDatabase db;
        // The parse problem is only recorded here, so a test should check the number of records
        // before it indexes them.
        EXPECT_EQ(palm::ParsePalmDatabase(pdb_image::Get(StoreFile()), db), palm::PdbProblem::None);
        return db;
    }
    // A PC file with block bytes 0..15 = first, first + 1, ...
    fs::path PcFile(const std::string& name, std::uint8_t first)
    {
        vlk::dt_parameter p;
        // The cast wraps past 255: with first = 0xf8, byte 8 would be 0. The starts used in this
        // file, up to 0x30, do not get that far.
        for (std::size_t i = 0; i < p.block.size(); ++i)
            p.block[i] = static_cast<std::uint8_t>(first + i);
        p.range_type = 2;
        p.hardware_type = 3;
        const fs::path file = pc_ / name;
        EXPECT_EQ(vlk::WriteParameterFile(file, p), vlk::ParameterFileWrite::Ok);
        return file;
    }

    // Must stay declared before the two paths: members are initialized in the order of
    // declaration, and both paths call env_.root().
    testsupport::TestEnvironment env_;
    fs::path handheld_ = env_.root() / "handheld";
    fs::path pc_ = env_.root() / "pc";
};

TEST_F(ZekctlPalm, ListsAndShowsTheSetsOfAFileMadeByTheTest)
{
    PutSets(pdb_image::ThreeSets());
    const RunResult list = Zekctl({"palm", "list"});
    EXPECT_EQ(list.status, 0) << list.err;
    // The expected names are not in alphabetical order, so a list that sorts them would fail here.
    EXPECT_EQ(list.out, "Abzweig Nord\nTrafo Süd\nEinspeisung\n");

    // A handheld set is bytes 0..7 of a hardware type 3 block, range 7.
    const RunResult show = Zekctl({"palm", "show", "Abzweig Nord"});
    // The first 16 digits are the eight bytes of the set and the rest is zero padding to a full
    // block of 16 bytes.
    const RunResult hex = Zekctl({"show", "--hex", "1400062e1f0603040000000000000000", "--hardware", "3",
                                  "--range", "7"});
    EXPECT_EQ(show.status, 0) << show.err;
    // Comparing with the output of show, not with a fixed text, ties the two commands together and
    // leaves the table's wording to other tests.
    EXPECT_EQ(show.out, hex.out);
    EXPECT_EQ(Zekctl({"palm", "show", "Abzweig Nord", "--range", "2"}).out,
              Zekctl({"show", "--hex", "1400062e1f0603040000000000000000", "--hardware", "3", "--range", "2"}).out);
    // The machine-readable forms, as show gives them for the same bytes.
    for (const char* format : {"--csv", "--json"}) {
        SCOPED_TRACE(format);
        const RunResult set = Zekctl({"palm", "show", "Abzweig Nord", format});
        EXPECT_EQ(set.status, 0) << set.err;
        // show has to be told range 7, while palm show takes it by itself when no --range is
        // given.
        EXPECT_EQ(set.out, Zekctl({"show", "--hex", "1400062e1f0603040000000000000000", "--hardware", "3", "--range",
                                   "7", format})
                               .out);
    }
}

TEST_F(ZekctlPalm, AnEmptyHandheldListsNothing)
{
    // The case without a file has to come first, as the file written for the second case stays in
    // the folder.
    for (const bool with_file : {false, true}) {
        SCOPED_TRACE(with_file ? "empty set file" : "no set file");
        if (with_file)
            PutSets({});
        const RunResult r = Zekctl({"palm", "list"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(ZekctlPalm, NoFolderOrADamagedFileIsAFailingHandheld)
{
    const std::string file = PcFile("a.zek", 1).string();
    // One command for each way to use the store. Neither the unknown set "x" nor the valid import
    // file may matter, because the handheld has to fail first.
    const std::vector<std::vector<std::string>> commands = {
        {"palm", "list"}, {"palm", "show", "x"}, {"palm", "import", file}, {"palm", "export", "--all"}};
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* message;
    };
    // The lambdas run in the loop below, not here, and each changes the state the one before it
    // left, so the order of the cases counts.
    const Case cases[] = {
        {"no folder set", [] { palm::SetHandheldFolder(""); }, "no handheld folder is set"},
        {"folder not there", [&] { palm::SetHandheldFolder(handheld_ / "unmounted"); }, "no handheld"},
        {"damaged set file",
         [&] {
             // Points the setting back to the real folder, which the case before had moved to
             // "unmounted"; otherwise the damaged file would not be reached.
             palm::SetHandheldFolder(handheld_);
             pdb_image::Put(StoreFile(), {'Z', 'E', 'K'});
         },
         "the handheld's set file is damaged: it is shorter than its header"},
    };
    for (const Case& c : cases) {
        c.arrange();
        for (const auto& command : commands) {
            SCOPED_TRACE(std::string(c.what) + ": " + command[1]);
            const RunResult r = Zekctl(command);
            // Status 3 stands for a handheld that cannot be used, apart from status 2 for bad
            // words or files.
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(r.out, "");
            EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
        }
    }
    // By now import has run against the damaged file too, so the three bytes show that it did not
    // start a new store in its place.
    EXPECT_EQ(pdb_image::Get(StoreFile()), pdb_image::Bytes({'Z', 'E', 'K'})) << "a damaged file is never written over";
}

TEST_F(ZekctlPalm, FolderIsShownSetAbsoluteAndUnset)
{
    const RunResult shown = Zekctl({"palm", "folder"});
    EXPECT_EQ(shown.out, handheld_.string() + "\n");

    // A shell is used because the relative path must be resolved against the working directory of
    // the child process. With the root as that directory, ./sync/../mounted becomes root/mounted,
    // with no need for sync to exist.
    const std::vector<std::string> args = {"sh", "-c", "cd " + env_.root().string() + " && " +
                                                           (testsupport::BuildBin() / "zekctl").string() +
                                                           " palm folder ./sync/../mounted"};
    const RunResult relative = testsupport::Run(args);
    EXPECT_EQ(relative.status, 0) << relative.err;
    EXPECT_EQ(relative.out, (env_.root() / "mounted").string() + "\n");
    // A folder that is missing at the moment is accepted with status 0 and a remark on stderr, so
    // it can be set before the handheld is mounted.
    EXPECT_TRUE(Contains(relative.err, "is not there now"));
    // Reads the setting from the test process, so it checks what was stored and not just what was
    // printed.
    EXPECT_EQ(palm::HandheldFolder(), env_.root() / "mounted");

    EXPECT_EQ(Zekctl({"palm", "folder", "--unset"}).status, 0);
    EXPECT_EQ(palm::HandheldFolder(), std::nullopt);
    const RunResult none = Zekctl({"palm", "folder"});
    EXPECT_EQ(none.status, 0);
    // Asking for the folder when none is set is no failure: stdout stays empty and the remark goes
    // to stderr, while the commands that need the store give status 3.
    EXPECT_EQ(none.out, "");
    EXPECT_TRUE(Contains(none.err, "no handheld folder is set"));
}

// Three files, the second's name taken: the first and the third are stored,
// one message, status 2; each record holds its file's bytes 0..7 and zero
// spare bytes.
TEST_F(ZekctlPalm, ImportStoresNewNamesAndSkipsTakenOnes)
{
    // The stored set is all nines, unlike any byte of the file zwei.zek, which starts at 0x20, so
    // an unwanted replacement would show.
    PutSets({{"zwei.zek", {9, 9, 9, 9, 9, 9, 9, 9}}});
    const RunResult r = Zekctl({"palm", "import", PcFile("eins.zek", 0x10).string(),
                                PcFile("zwei.zek", 0x20).string(), PcFile("drei.zek", 0x30).string()});
    EXPECT_EQ(r.status, 2);
    // The names that were stored stay on stdout in spite of status 2, so the caller can see which
    // files got through.
    EXPECT_EQ(r.out, "eins.zek\ndrei.zek\n");
    EXPECT_EQ(r.err, "zekctl: a set named 'zwei.zek' is on the handheld already (--force replaces it)\n");

    const palm::PalmDatabase db = Stored();
    // Fatal, because the loop below indexes three records.
    ASSERT_EQ(db.records.size(), 3u);
    // The set that was there keeps the first place and new ones follow in the order of the command
    // line.
    const std::pair<const char*, std::uint8_t> expected[] = {{"zwei.zek", 9}, {"eins.zek", 0x10}, {"drei.zek", 0x30}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].first);
        const dt_palm_set& set = db.records[i].set;
        EXPECT_EQ(palm::NameOf(set), expected[i].first);
        // Record 0 must still hold nine in all eight bytes, while the others count up: eins.zek
        // has 0x10 to 0x17.
        for (std::size_t b = 0; b < 8; ++b)
            EXPECT_EQ(set.block[b], i == 0 ? 9 : expected[i].second + b);
        EXPECT_EQ(pdb_image::Bytes(set.spare, set.spare + 4), pdb_image::Bytes(4, 0));
    }

    const RunResult forced = Zekctl({"palm", "import", (pc_ / "zwei.zek").string(), "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    // With --force the set is replaced in its place: record 0 now starts with 0x20, the first byte
    // of the file, and the count stays at three.
    EXPECT_EQ(Stored().records[0].set.block[0], 0x20);
    EXPECT_EQ(Stored().records.size(), 3u);
}

TEST_F(ZekctlPalm, ImportAdaptsLongNamesAndStoresNothingWhenAFileIsBad)
{
    // The name has 39 characters and the stored one is its first 31, which end in "Über"; the
    // umlaut near the cut also tests that it is not split.
    const std::string long_name = "Abzweig Nord Schaltfeld 12 Übergabe.zek";
    const RunResult adapted = Zekctl({"palm", "import", PcFile(long_name, 1).string()});
    EXPECT_EQ(adapted.status, 0) << adapted.err;
    // stdout gives the name as stored, which is the one that palm show and palm export need
    // afterwards.
    EXPECT_EQ(adapted.out, palm::AdaptName(long_name) + "\n");
    EXPECT_TRUE(Contains(adapted.err, "is stored as 'Abzweig Nord Schaltfeld 12 Über'"));

    const RunResult named = Zekctl({"palm", "import", PcFile("x.zek", 2).string(), "--name", "Feld 3"});
    EXPECT_EQ(named.out, "Feld 3\n");

    const pdb_image::Bytes before = pdb_image::Get(StoreFile());
    // The good file comes first on purpose: if import stored each file as soon as it was read,
    // gut.zek would be in the store before the missing file is noticed. A name already taken, in
    // contrast, skips just that file.
    const RunResult bad = Zekctl({"palm", "import", PcFile("gut.zek", 3).string(), (pc_ / "fehlt.zek").string()});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(pdb_image::Get(StoreFile()), before);
}

// Sets whose names would leave the folder are refused; nothing is written
// outside it, and the other sets are exported.
TEST_F(ZekctlPalm, ExportKeepsEverySetInsideTheFolder)
{
    // Three ways a name can miss the folder: climbing out of it, needing a subfolder, and being
    // the parent folder itself. The last set has a usable name and must still be exported.
    PutSets({{"../x", {1, 1, 1, 1, 1, 1, 1, 1}},
             {"a/b", {2, 2, 2, 2, 2, 2, 2, 2}},
             {"..", {3, 3, 3, 3, 3, 3, 3, 3}},
             {"gut", {4, 4, 4, 4, 4, 4, 4, 4}}});
    const fs::path out = pc_ / "out";
    fs::create_directory(out);
    // Taken after the out folder is made, so that the exported files are the sole difference
    // later.
    const auto before = Tree(env_.root());

    const RunResult r = Zekctl({"palm", "export", "--all", "--dir", out.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, (out / "gut").string() + "\n");
    for (const char* name : {"'../x'", "'a/b'", "'..'"})
        EXPECT_TRUE(Contains(r.err, std::string("the set ") + name + " cannot be a file name")) << name;
    // The new path is added at the end and sorted in, because Tree returns its paths sorted.
    auto after = before;
    after.push_back("pc/out/gut");
    std::sort(after.begin(), after.end());
    // The whole root is compared, not just the out folder: a set "../x" written as named would
    // appear as pc/x.
    EXPECT_EQ(Tree(env_.root()), after);

    // Named one by one, and with the working directory as the folder.
    const std::vector<std::string> args = {"sh", "-c", "cd " + out.string() + " && " +
                                                           (testsupport::BuildBin() / "zekctl").string() +
                                                           " palm export ../x a/b"};
    // Without --dir the files go to the working directory, so the same names are tried from inside
    // the out folder.
    EXPECT_EQ(testsupport::Run(args).status, 2);
    EXPECT_EQ(Tree(env_.root()), after);

    // -o FILE names the file of one set explicitly.
    const RunResult chosen = Zekctl({"palm", "export", "a/b", "-o", (out / "a-b.zek").string()});
    // The same set that was refused above is accepted here, because its name no longer serves as
    // the file name.
    EXPECT_EQ(chosen.status, 0) << chosen.err;
    vlk::dt_parameter p;
    ASSERT_EQ(vlk::ReadParameterFile(out / "a-b.zek", p), vlk::ParameterFileRead::Ok);
    // The bytes of "a/b" are all 2, so this tells that the right set was written.
    EXPECT_EQ(p.block[0], 2);
}

TEST_F(ZekctlPalm, ExportWritesAHardwareTypeThreeFileAndOverwritesOnlyWithForce)
{
    // Importing a sample file first gives a set whose source is known, so the round trip can be
    // checked byte by byte.
    const RunResult imported = Zekctl({"palm", "import", Sample().string(), "--name", "Probe"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    const fs::path file = pc_ / "Probe";
    const RunResult exported = Zekctl({"palm", "export", "Probe", "--dir", pc_.string()});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out, file.string() + "\n");

    vlk::dt_parameter sample;
    vlk::dt_parameter p;
    ASSERT_EQ(vlk::ReadParameterFile(Sample(), sample), vlk::ParameterFileRead::Ok);
    ASSERT_EQ(vlk::ReadParameterFile(file, p), vlk::ParameterFileRead::Ok);
    EXPECT_EQ(fs::file_size(file), 28u);
    EXPECT_TRUE(std::equal(p.block.begin(), p.block.begin() + 8, sample.block.begin()));
    // A handheld set carries eight bytes, so bytes 8 to 14 come out as zero. Byte 15 is left out
    // of this test, and the checksum is checked by the next line.
    EXPECT_TRUE(std::all_of(p.block.begin() + 8, p.block.begin() + 15, [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(vlk::IsChecksumValid(p));
    // The export writes range 7 and hardware type 3, the same pair under which palm show displays
    // a set by default.
    EXPECT_EQ(p.range_type, 7);
    EXPECT_EQ(p.hardware_type, 3);

    const std::string other = "other bytes";
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next command runs.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << other;
    const RunResult refused = Zekctl({"palm", "export", "Probe", "--dir", pc_.string()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(Contains(refused.err, "exists (--force replaces it)"));
    // A refused export must leave the file as it was, not emptied by an early open for writing.
    EXPECT_EQ(testsupport::ReadFile(file), other);
    EXPECT_EQ(Zekctl({"palm", "export", "Probe", "--dir", pc_.string(), "--force"}).status, 0);
    // The size goes from the 11 bytes of the other text back to 28, so the file was really written
    // again.
    EXPECT_EQ(fs::file_size(file), 28u);

    const RunResult missing = Zekctl({"palm", "export", "Fehlt", "--dir", pc_.string()});
    // A name that is not there gives status 2: the handheld itself works, but the request does not
    // fit it.
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(Contains(missing.err, "no set 'Fehlt' on the handheld"));
}

TEST_F(ZekctlPalm, BadWordsFailWithStatusTwo)
{
    // Real sets and a real file are in place, so a command such as show with --range 9 fails
    // because of that word and not because the set is missing.
    PutSets(pdb_image::ThreeSets());
    const std::string file = PcFile("a.zek", 1).string();
    // The mistakes are extra or missing words, values out of range, options that exclude each
    // other, a value given to a flag, empty names, and a file where a folder is expected.
    const std::vector<std::vector<std::string>> cases = {
        {"palm", "list", "extra"},
        {"palm", "show"},
        {"palm", "show", "Fehlt"},
        {"palm", "show", "Einspeisung", "--range", "9"},
        {"palm", "show", "Einspeisung", "--hardware", "5"},
        {"palm", "show", "Einspeisung", "--json", "--csv"},
        {"palm", "import"},
        {"palm", "import", file, file, "--name", "x"},
        {"palm", "import", file, "--force=yes"},
        {"palm", "import", file, "--name", ""},
        {"palm", "export"},
        {"palm", "export", "Einspeisung", "--all"},
        {"palm", "export", "Einspeisung", "Trafo Süd", "-o", file},
        {"palm", "export", "--all", "-o", file},
        {"palm", "export", "Einspeisung", "--dir", file},
        {"palm", "folder", "a", "b"},
        {"palm", "folder", "a", "--unset"},
        {"palm", "folder", ""},
        {"palm"},
    };
    // Taken once before the loop and compared after it, so a change made by any one of the
    // commands is noticed.
    const pdb_image::Bytes before = pdb_image::Get(StoreFile());
    for (const auto& c : cases) {
        std::string what;
        for (const auto& w : c)
            what += w + " ";
        SCOPED_TRACE(what);
        const RunResult r = Zekctl(c);
        EXPECT_EQ(r.status, 2);
        // The wording is left open; a refusal just has to say something on stderr.
        EXPECT_NE(r.err, "");
    }
    EXPECT_EQ(pdb_image::Get(StoreFile()), before);
    // The palm folder cases must not have touched the setting, even those that name a folder or
    // ask to unset it.
    EXPECT_EQ(palm::HandheldFolder(), handheld_);
}

}  // namespace
