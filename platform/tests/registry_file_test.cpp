// The key file on disk: its readable form, and reading damaged files.
#include "platform/registry.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <future>

namespace vlk {
namespace {

// Pairs an open key with direct access to the file behind it, so a test can write through one side
// and look through the other. env_ is declared before key_ and so outlives it.
class RegistryFileTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests may take key_ as open.
    void SetUp() override
    {
        ASSERT_EQ(RegistryKey::Open(RegHive::CurrentUser, "Software\\VLK\\VINTRA\\Prefs", true, key_), RegStatus::Ok);
    }
    // Each part of the key path is a folder in lower case, whatever the spelling passed to Open;
    // the values of a key lie in @values.ini inside its folder.
    std::filesystem::path File() const
    {
        return env_.user_registry() / "software" / "vlk" / "vintra" / "prefs" / "@values.ini";
    }
    std::string ReadFile() const { return testsupport::ReadFile(File()); }
    // Replaces the whole file past the registry code. The temporary stream closes at the end of
    // the statement, so the text is on file before the next read. Binary mode and the string's own
    // length keep NUL bytes and CR LF as given.
    void WriteFile(const std::string& text) const { std::ofstream(File(), std::ios::binary) << text; }

    testsupport::TestEnvironment env_;
    RegistryKey key_;
};

TEST_F(RegistryFileTest, KeyFileIsPlainReadableText)
{
    // A number is written as eight lower-case hex digits with leading zeros: 0xBEEF becomes
    // 0000beef. The fixed width is what lets a reader tell a cut number from a small one.
    ASSERT_EQ(key_.WriteDword("SetPraZek", 0xBEEF), RegStatus::Ok);
    ASSERT_EQ(key_.WriteString("DEF_PARA_DIR", "/home/anna/Relais \"ZEK\"\nzwei"), RegStatus::Ok);
    // Names are escaped like texts: the byte 1 becomes the four characters \x01, and the single
    // backslash of the value becomes two.
    ASSERT_EQ(key_.WriteString("Steuer\x01zeichen", "\\"), RegStatus::Ok);
    EXPECT_EQ(ReadFile(),
              "[Software\\VLK\\VINTRA\\Prefs]\n"
              "\"SetPraZek\"=dword:0000beef\n"
              "\"DEF_PARA_DIR\"=\"/home/anna/Relais \\\"ZEK\\\"\\nzwei\"\n"
              "\"Steuer\\x01zeichen\"=\"\\\\\"\n");
}

TEST_F(RegistryFileTest, EveryCutOfTheFileReadsOnlyTrueValues)
{
    // Quotes, backslashes, line breaks and control bytes make the file hold escapes, so some of
    // the cuts below fall inside one.
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"DEF_PARA_DIR", "/srv/a \"b\"\\c\nd"}, {"Language", "DEU"}, {"escaped\tname", "\x01\x7f"}};
    const std::vector<std::pair<std::string, std::uint32_t>> dwords = {{"IGrGR", 0x12345678}, {"PORT", 0xFFFFFFFF}};
    for (const auto& [name, text] : strings)
        ASSERT_EQ(key_.WriteString(name, text), RegStatus::Ok);
    for (const auto& [name, value] : dwords)
        ASSERT_EQ(key_.WriteDword(name, value), RegStatus::Ok);
    const std::string whole = ReadFile();

    // Runs from the empty file to the complete one, both included. key_ stays open throughout, so
    // a read has to go back to the file and not to something remembered. A cut after "dword:1234",
    // for example, must not come back as 0x1234.
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        WriteFile(whole.substr(0, cut));
        // A value is either gone or exactly what was written, never a shortened one.
        for (const auto& [name, text] : strings) {
            std::string got;
            const RegStatus s = key_.ReadString(name, got);
            ASSERT_TRUE(s == RegStatus::NotFound || (s == RegStatus::Ok && got == text)) << name;
        }
        for (const auto& [name, value] : dwords) {
            std::uint32_t got = 0;
            const RegStatus s = key_.ReadDword(name, got);
            ASSERT_TRUE(s == RegStatus::NotFound || (s == RegStatus::Ok && got == value)) << name;
        }
        // Read whole, a cut anywhere but at a line end is damage, never a
        // missing value; one at a line end leaves whole lines only.
        const bool at_line_end = cut > 0 && whole[cut - 1] == '\n';
        // Unlike ReadString, this read judges the whole file: a value whose own line is complete
        // still gives Damaged when a later line is cut. An empty file (cut 0) counts as damaged
        // too, since at_line_end is false there.
        for (const auto& [name, text] : strings) {
            std::string got;
            const RegStatus s = key_.ReadWholeString(name, got);
            if (at_line_end)
                ASSERT_TRUE(s == RegStatus::NotFound || (s == RegStatus::Ok && got == text)) << name;
            else
                ASSERT_EQ(s, RegStatus::Damaged) << name;
        }
    }
    WriteFile(whole);
    std::string language;
    EXPECT_EQ(key_.ReadWholeString("Language", language), RegStatus::Ok);
    EXPECT_EQ(language, "DEU");
    std::vector<std::string> names;
    ASSERT_EQ(key_.EnumValueNames(names), RegStatus::Ok);
    // Three strings and two numbers make five names; the key's header line is not among them.
    EXPECT_EQ(names.size(), strings.size() + dwords.size());
}

TEST_F(RegistryFileTest, DamagedLinesAreSkippedAndALaterWriteKeepsWhatParsed)
{
    std::string damaged =
        "\"good1\"=dword:00000001\r\n"          // line end of a hand edit with CR LF
        "garbage without quotes\n"
        "\"short\"=dword:0001\n"                // too few digits: cut off
        "\"long\"=dword:000000001\n"            // too many
        "\"open\"=\"no closing quote\n"
        "\"badescape\"=\"\\q\"\n"
        "\"nul\"=\"\\x00\"\n"
        "\"unknown\"=hex:01,02\n"
        "\"trailing\"=\"x\" junk\n";
    // The NUL is added as a char because a literal passed as a C string would end at it.
    damaged += std::string("\"rawnul\"=\"a") + '\0' + "b\"\n";  // a NUL byte as it stands
    damaged += std::string("\0\xff\xfe binary\n", 12);
    damaged += "\"good1\"=dword:00000009\n"         // a second line of one name: the first counts
               "\"good2\"=\"zwei\"\n";
    WriteFile(damaged);

    // Run before the write below to show what a tolerant read makes of the damage. The names must
    // come in file order, and "good1" must keep the 1 of its first line.
    auto expect_good = [&] {
        std::vector<std::string> names;
        ASSERT_EQ(key_.EnumValueNames(names), RegStatus::Ok);
        EXPECT_EQ(names, (std::vector<std::string>{"good1", "good2"}));
        std::uint32_t one = 0;
        std::string two;
        EXPECT_EQ(key_.ReadDword("good1", one), RegStatus::Ok);
        EXPECT_EQ(one, 1u);
        EXPECT_EQ(key_.ReadString("good2", two), RegStatus::Ok);
        EXPECT_EQ(two, "zwei");
    };
    expect_good();
    std::string two;
    // ReadString has just returned this value with Ok. The strict read refuses it because other
    // lines of the same file do not parse.
    EXPECT_EQ(key_.ReadWholeString("good2", two), RegStatus::Damaged) << "its own line parses, the key does not";
    // A write starts from the values that parsed and adds the new one at the end, so damage
    // elsewhere in the file neither blocks it nor costs the good values.
    ASSERT_EQ(key_.WriteDword("good3", 3), RegStatus::Ok);
    EXPECT_TRUE(key_.HasValue("good3"));
    {
        std::vector<std::string> names;
        ASSERT_EQ(key_.EnumValueNames(names), RegStatus::Ok);
        EXPECT_EQ(names, (std::vector<std::string>{"good1", "good2", "good3"}));
    }
    // The rewrite names the key again, since the damaged file had no header.
    EXPECT_EQ(ReadFile().rfind("[Software\\VLK\\VINTRA\\Prefs]\n", 0), 0u);
}

// A FIFO, a device or a huge file in place of the key's file is refused at
// once, for reads and writes alike, and never waited on or read to its end.
TEST_F(RegistryFileTest, AKeyFileThatIsNoRegularFileIsRefusedAtOnce)
{
    // Creates the key's file, which the first remove below then takes away.
    ASSERT_EQ(key_.WriteString("DEF_PARA_DIR", "/srv"), RegStatus::Ok);
    const auto expect_refused = [&](const char* what) {
        SCOPED_TRACE(what);
        std::string text;
        // Opening a FIFO for reading can block until a writer comes, so the read runs on its own
        // thread and the test can give up on it after 20 seconds. A future from std::async waits
        // in its destructor, so a stuck read has to be released before the test can end.
        auto read = std::async(std::launch::async, [&] { return key_.ReadString("DEF_PARA_DIR", text); });
        if (read.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            std::ofstream(File()) << "";  // a writer at last lets a waiting read go on
            ADD_FAILURE() << "the read waits on the file";
        }
        EXPECT_EQ(read.get(), RegStatus::NotAFile);
        EXPECT_EQ(key_.ReadWholeString("DEF_PARA_DIR", text), RegStatus::NotAFile);
        EXPECT_EQ(key_.WriteString("DEF_PARA_DIR", "/other"), RegStatus::NotAFile);
    };
    // The old file has to go first, since mkfifo fails on a path that exists.
    std::filesystem::remove(File());
    ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
    expect_refused("a FIFO");
    std::filesystem::remove(File());
    // /dev/zero never reaches an end, so a read without a check of the file type would not stop.
    // The later remove takes away the link, not the device.
    std::filesystem::create_symlink("/dev/zero", File());
    expect_refused("a link to /dev/zero");
    std::filesystem::remove(File());
    WriteFile("[Software\\VLK\\VINTRA\\Prefs]\n");
    // One byte over the bound is enough to be refused. resize_file needs an existing file, hence
    // the header written first; it fills the growth with zeros.
    std::filesystem::resize_file(File(), kMaxKeyFileBytes + 1);
    expect_refused("a file over the bound");
}

TEST_F(RegistryFileTest, AWriteThatChangesNoValueLeavesTheFileAlone)
{
    ASSERT_EQ(key_.WriteDword("PORT", 3), RegStatus::Ok);
    ASSERT_EQ(key_.WriteString("DEF_PARA_DIR", "/srv"), RegStatus::Ok);
    // The inode number tells whether the file was replaced: a rewrite puts a new file in its
    // place. The real change from 3 to 4 at the end proves that the number does move, without
    // which the equality before it would mean little.
    struct stat before {};
    ASSERT_EQ(::stat(File().c_str(), &before), 0);

    // The same values again, alone and in a batch, and a deletion of nothing.
    EXPECT_EQ(key_.WriteDword("port", 3), RegStatus::Ok);
    EXPECT_EQ(key_.WriteString("DEF_PARA_DIR", "/srv"), RegStatus::Ok);
    // An empty optional asks for deletion. In a batch a missing name is no error and no change.
    const RegDwordValue same[] = {{"PORT", 3}, {"never there", std::nullopt}};
    EXPECT_EQ(key_.WriteDwords(same), RegStatus::Ok);
    struct stat after {};
    ASSERT_EQ(::stat(File().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the key file was rewritten";

    EXPECT_EQ(key_.WriteDword("PORT", 4), RegStatus::Ok);
    ASSERT_EQ(::stat(File().c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
}

TEST_F(RegistryFileTest, ABatchOfDwordsIsReadAndWrittenInOneGo)
{
    ASSERT_EQ(key_.WriteString("text", "6"), RegStatus::Ok);
    ASSERT_EQ(key_.WriteDword("old", 1), RegStatus::Ok);
    // Changes apply in order, and names ignore case: "OLD" deletes "old", and the second "first"
    // replaces 7 by 8 in the same place. Of four changes and two earlier values, three values
    // remain: "text", "first" and "second".
    const RegDwordValue changes[] = {{"first", 7}, {"OLD", std::nullopt}, {"second", 0x80000003}, {"first", 8}};
    ASSERT_EQ(key_.WriteDwords(changes), RegStatus::Ok);

    // A string is listed with an empty number even if its text is "6", so the caller still sees
    // the name and its place.
    std::vector<RegDwordValue> values;
    ASSERT_EQ(key_.ReadDwords(values), RegStatus::Ok);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].name, "text");
    EXPECT_EQ(values[0].value, std::nullopt) << "a string has no number";
    EXPECT_EQ(values[1].name, "first");
    EXPECT_EQ(values[1].value, 8u) << "the later change of a name counts";
    EXPECT_EQ(values[2].name, "second");
    EXPECT_EQ(values[2].value, 0x80000003u);
}

// A key folder on a file system without a free block.
TEST_F(RegistryFileTest, AFullDiskSaysSoAndLeavesNoTemporaryFile)
{
    const std::filesystem::path hive = env_.user_registry();
    const auto folder = File().parent_path();
    // The first lambda leaves "/old" behind as the value that the failed write must not harm. The
    // second returns a number for the step that failed, or 0; no result at all means the test
    // could not be set up and is skipped.
    const auto result = testsupport::RunOnFullDisk(
        hive,
        [] {
            RegistryKey key;
            if (RegistryKey::Open(RegHive::CurrentUser, "Software\\VLK\\VINTRA\\Prefs", true, key) == RegStatus::Ok)
                key.WriteString("DEF_PARA_DIR", "/old");
        },
        [&] {
            RegistryKey key;
            if (RegistryKey::Open(RegHive::CurrentUser, "Software\\VLK\\VINTRA\\Prefs", false, key) != RegStatus::Ok)
                return 1;
            // 64 KiB of text cannot fit into space already held by the small old file, so the
            // write needs new blocks.
            const RegStatus status = key.WriteString("DEF_PARA_DIR", std::string(64 * 1024, 'x'));
            if (status != RegStatus::NoSpace || std::string(RegStatusText(status)) != "no space left on the device")
                return 2;
            // symlink_status does not follow links, so a dangling link under this name would count
            // as left over too.
            if (std::filesystem::exists(std::filesystem::symlink_status(folder / "@values.ini.new")))
                return 3;
            std::string value;
            // The old text must still be readable, so a write may not touch the key's file until
            // the new content is complete.
            if (key.ReadString("DEF_PARA_DIR", value) != RegStatus::Ok || value != "/old")
                return 4;
            return 0;
        });
    if (!result)
        GTEST_SKIP() << "this system allows no mount namespace for a full file system";
    EXPECT_EQ(*result, 0) << "1 no key, 2 wrong status, 3 temporary file left, 4 old value lost";
}

}  // namespace
}  // namespace vlk
