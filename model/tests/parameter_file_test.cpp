/*
 * Checks the exact bytes and the result codes of writing and reading a parameter file, with good
 * files, damaged ones and paths that cannot be used. The expected bytes are built by hand from
 * Header plus a tail, so the writer and the reader are each held to the format and not merely to
 * one another. Sample and Header fill the block with the same pattern, which makes a written
 * Sample comparable with a Header. Tests of failing or replacing writes also list the folder,
 * because a leftover file would not show in the result code.
 */
#include "model/parameter_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testsupport/testsupport.h"

namespace {

namespace fs = std::filesystem;
using vlk::dt_parameter;
using vlk::ParameterFileRead;
using vlk::ParameterFileWrite;
using Bytes = std::vector<unsigned char>;

// googletest builds a new fixture object for each test, so each test starts in its own folder and
// may reuse names such as "a.zek".
class ParameterFile : public ::testing::Test {
protected:
    fs::path Path(const char* name) const { return dir_.path() / name; }

    // The stream is a temporary that is destroyed at the end of the statement, so the bytes are
    // flushed and the file closed before the caller reads it. An existing file is truncated first.
    static void Put(const fs::path& path, const Bytes& bytes)
    {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    // A file that cannot be opened gives an empty result, the same as an empty file; tests that
    // care about existence check Names() as well.
    static Bytes Get(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Lists files and folders of the top level only. The sort is needed because directory_iterator
    // promises no order and the tests compare whole lists.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The block holds 0xA0 to 0xAF, sixteen distinct bytes, so a shifted or swapped byte shows up
    // in a comparison.
    static dt_parameter Sample(std::int32_t range, std::int32_t hardware)
    {
        dt_parameter p;
        for (int i = 0; i < 16; ++i)
            p.block[i] = static_cast<std::uint8_t>(0xA0 + i);
        p.range_type = range;
        p.hardware_type = hardware;
        return p;
    }

    // Gives the 20 bytes that both versions begin with: three tag characters, a zero byte and the
    // block of Sample. The tag must have at least three characters, since exactly three are
    // copied.
    static Bytes Header(const char* tag)
    {
        Bytes b(tag, tag + 3);
        b.push_back(0);
        for (int i = 0; i < 16; ++i)
            b.push_back(static_cast<unsigned char>(0xA0 + i));
        return b;
    }

    testsupport::TempDir dir_;
};

TEST_F(ParameterFile, WritesTheExactBytesOfBothVersions)
{
    // Version 002 appends the range and then the hardware type as 32-bit little-endian numbers, 28
    // bytes in all: 0x10A becomes 0A 01 00 00. A value above 255 is used so that the byte order is
    // visible.
    Bytes v002 = Header("002");
    v002.insert(v002.end(), {0x07, 0, 0, 0, 0x0A, 0x01, 0, 0});
    ASSERT_EQ(vlk::WriteParameterFile(Path("a.zek"), Sample(7, 0x10A)), ParameterFileWrite::Ok);
    EXPECT_EQ(Get(Path("a.zek")), v002);

    // A negative range is stored in two's complement, so -1 becomes four FF bytes.
    Bytes negative = Header("002");
    negative.insert(negative.end(), {0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0});
    ASSERT_EQ(vlk::WriteParameterFile(Path("n.zek"), Sample(-1, 3)), ParameterFileWrite::Ok);
    EXPECT_EQ(Get(Path("n.zek")), negative);

    // Range 0 selects version 001, which ends after the block; neither the range nor hardware type
    // 6 reaches the file.
    ASSERT_EQ(vlk::WriteParameterFile(Path("b.zek"), Sample(0, 6)), ParameterFileWrite::Ok);
    EXPECT_EQ(Get(Path("b.zek")), Header("001"));

    EXPECT_EQ(Names(), (std::vector<std::string>{"a.zek", "b.zek", "n.zek"}));
}

TEST_F(ParameterFile, ReadsBackWhatItWrote)
{
    // Range 0 is not among the samples because it would not survive: it is written as version 001,
    // which reads back as range 2. The path is the same each time, so the second and third writes
    // replace a file.
    for (const dt_parameter& written : {Sample(7, 10), Sample(1, 3), Sample(-1, 0)}) {
        SCOPED_TRACE(written.range_type);
        ASSERT_EQ(vlk::WriteParameterFile(Path("r.zek"), written), ParameterFileWrite::Ok);
        dt_parameter read;
        ASSERT_EQ(vlk::ReadParameterFile(Path("r.zek"), read), ParameterFileRead::Ok);
        EXPECT_EQ(read, written);
    }
}

TEST_F(ParameterFile, VersionOneGivesRangeTwoAndKeepsTheHardwareType)
{
    Put(Path("old.zek"), Header("001"));
    // The target starts with values that differ from the expected ones where the file must decide
    // (range 5 becomes 2, the cleared block is filled), while hardware type 4 must stay because
    // version 001 does not hold one.
    dt_parameter p = Sample(5, 4);
    p.block.fill(0);
    ASSERT_EQ(vlk::ReadParameterFile(Path("old.zek"), p), ParameterFileRead::Ok);
    EXPECT_EQ(p.block, Sample(0, 0).block);
    EXPECT_EQ(p.range_type, 2);
    EXPECT_EQ(p.hardware_type, 4);
}

TEST_F(ParameterFile, RefusesFilesWithoutATag)
{
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The 003 case has the full 20 bytes of a header, so only its tag can be the reason for the
    // refusal.
    const Case cases[] = {
        {"version 003", Header("003")},
        {"001 not followed by a zero byte", {'0', '0', '1', 'X', 1, 2, 3}},
        {"002 cut after three bytes", {'0', '0', '2'}},
        {"empty file", {}},
        {"text file", {'h', 'e', 'l', 'l', 'o', '\n'}},
        {"lower tag 01", {'0', '1', 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put(Path("x.zek"), c.bytes);
        dt_parameter p = Sample(3, 3);
        EXPECT_EQ(vlk::ReadParameterFile(Path("x.zek"), p), ParameterFileRead::WrongFile);
        EXPECT_EQ(p, Sample(3, 3));
    }
}

// A file cut short is no parameter file, and the target keeps its bytes.
TEST_F(ParameterFile, ShortFilesAreWrongFilesAndLeaveTheTargetAlone)
{
    dt_parameter old;
    old.block.fill(0x55);
    old.range_type = 4;
    old.hardware_type = 6;
    // Holds 26 of the 28 bytes: the range is complete but only two bytes of the hardware type
    // follow. A reader that stored each field as it came would already have changed the block and
    // the range of the target.
    Bytes range_only = Header("002");
    range_only.insert(range_only.end(), {1, 0, 0, 0, 3, 0});
    const std::pair<const char*, Bytes> cases[] = {
        {"002 cut in the block", {'0', '0', '2', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"001 cut in the block", {'0', '0', '1', 0, 1, 2, 3}},
        {"002 cut in the hardware type", range_only},
        {"002 without range and hardware type", Header("002")},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        Put(Path("s.zek"), bytes);
        dt_parameter p = old;
        EXPECT_EQ(vlk::ReadParameterFile(Path("s.zek"), p), ParameterFileRead::WrongFile);
        EXPECT_EQ(p, old);
    }
}

TEST_F(ParameterFile, MissingFilesAndFoldersCannotBeOpened)
{
    dt_parameter p;
    std::error_code error;
    EXPECT_EQ(vlk::ReadParameterFile(Path("missing.zek"), p, &error), ParameterFileRead::CannotOpen);
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    // The same error object is passed again, so the second check also proves that the earlier code
    // is overwritten. A folder reports its own error, not NotARegularFile().
    EXPECT_EQ(vlk::ReadParameterFile(dir_.path(), p, &error), ParameterFileRead::CannotOpen);
    EXPECT_EQ(error, std::errc::is_a_directory);
}

// A FIFO without a writer, or a terminal, would keep a reader waiting for ever.
TEST_F(ParameterFile, OnlyRegularFilesAreRead)
{
    ASSERT_EQ(::mkfifo(Path("fifo.zek").c_str(), 0600), 0);
    // /dev/zero never ends, and /dev/null reads as empty, which would give WrongFile if the kind
    // of file were not checked first.
    for (const fs::path& path : {Path("fifo.zek"), fs::path("/dev/null"), fs::path("/dev/zero")}) {
        SCOPED_TRACE(path.string());
        dt_parameter p;
        std::error_code error;
        EXPECT_EQ(vlk::ReadParameterFile(path, p, &error), ParameterFileRead::CannotOpen);
        EXPECT_EQ(error, vlk::NotARegularFile());
        EXPECT_EQ(error.message(), "not a regular file");
    }
}

TEST_F(ParameterFile, AFileThatCannotBeCreatedIsAFailedWrite)
{
    // A regular file stands where the parent folder should be. This fails for root too, which a
    // folder without write permission would not.
    Put(Path("plain"), {1});
    std::error_code error;
    EXPECT_EQ(vlk::WriteParameterFile(Path("plain") / "a.zek", Sample(7, 3), &error),
              ParameterFileWrite::CannotCreate);
    EXPECT_EQ(error, std::errc::not_a_directory);
}

TEST_F(ParameterFile, AFailedReplaceLeavesTheTargetAndNoTemporaryFile)
{
    // A file cannot take the place of a folder, so the replacement must fail. The result is
    // WriteFailed here, unlike the CannotCreate given for an unusable parent.
    fs::create_directory(Path("folder.zek"));
    Put(Path("folder.zek") / "inside", {1, 2});
    EXPECT_EQ(vlk::WriteParameterFile(Path("folder.zek"), Sample(7, 3)), ParameterFileWrite::WriteFailed);
    EXPECT_TRUE(fs::is_directory(Path("folder.zek")));
    EXPECT_EQ(Get(Path("folder.zek") / "inside"), (Bytes{1, 2}));
    EXPECT_EQ(Names(), std::vector<std::string>{"folder.zek"});
}

// A file-size limit makes the write fail half-way (root is bound by it too);
// the old file must survive whole.
TEST_F(ParameterFile, AWriteCutShortKeepsTheOldFile)
{
    ASSERT_EQ(vlk::WriteParameterFile(Path("keep.zek"), Sample(7, 6)), ParameterFileWrite::Ok);
    const Bytes before = Get(Path("keep.zek"));

    // The limit is set in a child process because it would otherwise hold for the test program
    // itself and its later writes.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Ten bytes are fewer than the 20 of the shortest version, so the write fails whichever
        // version is chosen. With SIGXFSZ ignored, the write returns an error instead of the
        // signal ending the child. The child leaves by _exit, which skips the destructors and exit
        // handlers it shares with the parent, and hands the result over as its exit status.
        const rlimit limit{10, 10};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        dt_parameter other = Sample(2, 3);
        other.block.fill(0);
        ::_exit(static_cast<int>(vlk::WriteParameterFile(Path("keep.zek"), other)));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(ParameterFileWrite::WriteFailed));
    EXPECT_EQ(Get(Path("keep.zek")), before);
    EXPECT_EQ(Names(), std::vector<std::string>{"keep.zek"});
}

TEST_F(ParameterFile, ReplacingKeepsTheMode)
{
    ASSERT_EQ(vlk::WriteParameterFile(Path("m.zek"), Sample(7, 3)), ParameterFileWrite::Ok);
    ASSERT_EQ(::chmod(Path("m.zek").c_str(), 0640), 0);

    // The new file is version 001, 20 bytes in place of 28, so the byte comparison would also show
    // a tail left over from the old one.
    ASSERT_EQ(vlk::WriteParameterFile(Path("m.zek"), Sample(0, 3)), ParameterFileWrite::Ok);
    EXPECT_EQ(Get(Path("m.zek")), Header("001"));
    struct stat st {};
    ASSERT_EQ(::stat(Path("m.zek").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(), std::vector<std::string>{"m.zek"});
}

// A link planted at the destination (another user's, in a shared folder) is
// replaced by the written file; the file it names stays as it was, whatever
// it is, and lends the new file no mode.
TEST_F(ParameterFile, ALinkAtTheDestinationIsReplacedNeverFollowed)
{
    ASSERT_EQ(vlk::WriteParameterFile(Path("victim.zek"), Sample(7, 3)), ParameterFileWrite::Ok);
    // Mode 0604 is one that no usual umask produces, so finding it on the new file would mean it
    // was copied from the link's target.
    ASSERT_EQ(::chmod(Path("victim.zek").c_str(), 0604), 0);
    const auto victim = Get(Path("victim.zek"));
    // The second target does not exist. Writing through that link would create "missing.zek",
    // which the list of names would reveal.
    for (const std::string target : {"victim.zek", "missing.zek"}) {
        SCOPED_TRACE(target);
        fs::create_symlink(target, Path("link.zek"));

        ASSERT_EQ(vlk::WriteParameterFile(Path("link.zek"), Sample(0, 3)), ParameterFileWrite::Ok);
        // Checked separately because Get and stat both follow links and could not tell a link from
        // a file.
        EXPECT_FALSE(fs::is_symlink(Path("link.zek")));
        EXPECT_EQ(Get(Path("link.zek")), Header("001"));
        struct stat st {};
        ASSERT_EQ(::stat(Path("link.zek").c_str(), &st), 0);
        EXPECT_NE(st.st_mode & 07777, 0604u);
        EXPECT_EQ(Get(Path("victim.zek")), victim);
        EXPECT_EQ(Names(), (std::vector<std::string>{"link.zek", "victim.zek"}));
        // create_symlink fails if the name is taken, so the next pass needs it free.
        fs::remove(Path("link.zek"));
    }
}

}  // namespace
