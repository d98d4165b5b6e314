// The key file on disk: its readable form, and reading damaged files.
#include "platform/registry.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vlk {
namespace {

class RegistryFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(RegistryKey::Open(RegHive::CurrentUser, "Software\\VLK\\VINTRA\\Prefs", true, key_), RegStatus::Ok);
    }
    std::filesystem::path File() const
    {
        return env_.user_registry() / "software" / "vlk" / "vintra" / "prefs" / "@values.ini";
    }
    std::string ReadFile() const { return testsupport::ReadFile(File()); }
    void WriteFile(const std::string& text) const { std::ofstream(File(), std::ios::binary) << text; }

    testsupport::TestEnvironment env_;
    RegistryKey key_;
};

TEST_F(RegistryFileTest, KeyFileIsPlainReadableText)
{
    ASSERT_EQ(key_.WriteDword("SetPraZek", 0xBEEF), RegStatus::Ok);
    ASSERT_EQ(key_.WriteString("DEF_PARA_DIR", "/home/anna/Relais \"ZEK\"\nzwei"), RegStatus::Ok);
    ASSERT_EQ(key_.WriteString("Steuer\x01zeichen", "\\"), RegStatus::Ok);
    EXPECT_EQ(ReadFile(),
              "[Software\\VLK\\VINTRA\\Prefs]\n"
              "\"SetPraZek\"=dword:0000beef\n"
              "\"DEF_PARA_DIR\"=\"/home/anna/Relais \\\"ZEK\\\"\\nzwei\"\n"
              "\"Steuer\\x01zeichen\"=\"\\\\\"\n");
}

TEST_F(RegistryFileTest, EveryCutOfTheFileReadsOnlyTrueValues)
{
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"DEF_PARA_DIR", "/srv/a \"b\"\\c\nd"}, {"Language", "DEU"}, {"escaped\tname", "\x01\x7f"}};
    const std::vector<std::pair<std::string, std::uint32_t>> dwords = {{"IGrGR", 0x12345678}, {"PORT", 0xFFFFFFFF}};
    for (const auto& [name, text] : strings)
        ASSERT_EQ(key_.WriteString(name, text), RegStatus::Ok);
    for (const auto& [name, value] : dwords)
        ASSERT_EQ(key_.WriteDword(name, value), RegStatus::Ok);
    const std::string whole = ReadFile();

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
    }
    WriteFile(whole);
    std::vector<std::string> names;
    ASSERT_EQ(key_.EnumValueNames(names), RegStatus::Ok);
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
    damaged += std::string("\0\xff\xfe binary\n", 12);
    damaged += "\"good1\"=dword:00000009\n"         // a second line of one name: the first counts
               "\"good2\"=\"zwei\"\n";
    WriteFile(damaged);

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

}  // namespace
}  // namespace vlk
