#include "lang/language_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>

#include "lang/zek_texts.h"
#include "platform/registry.h"
#include "testsupport/testsupport.h"

namespace {

namespace fs = std::filesystem;
using vlk::CLanguageSupport;

constexpr VlkModuleVersion kProgramVersion{VLK_MODULE_VERSION_ABI, {VLK_PROJECT_VERSION}, "zek", "", 0x0407};
constexpr const char* kSettingsKey = "Software\\VLK\\ZEK\\Settings";

TEST(LanguageTable, HoldsTheSixtyNineLanguagesInTheirOrder)
{
    const auto table = vlk::LanguageTable();
    ASSERT_EQ(table.size(), 69u);
    EXPECT_STREQ(table.front().abbreviation, "AFK");
    EXPECT_STREQ(table[16].abbreviation, "ENG");
    EXPECT_STREQ(table.back().abbreviation, "VIT");
    // Lookup ignores case but needs the whole abbreviation: "EN" and "ENGL" give 0, the number for
    // no language.
    const std::pair<const char*, std::uint16_t> known[] = {
        {"DEU", 0x07}, {"ENG", 0x09}, {"FRA", 0x0C}, {"CHS", 0x04}, {"KAI", 0x60},
        {"NEI", 0x61}, {"HRV", 0x1A}, {"SRB", 0x1A}, {"eng", 0x09}, {"Deu", 0x07},
        {"XYZ", 0},    {"", 0},       {"EN", 0},     {"ENGL", 0},
    };
    for (const auto& [abbreviation, language] : known)
        EXPECT_EQ(vlk::LanguageOfAbbreviation(abbreviation), language) << abbreviation;
    // HRV and SRB share the number 0x1A, so the way back is not unique and has to settle on HRV.
    EXPECT_EQ(vlk::AbbreviationOfLanguage(0x1A), "HRV");
    EXPECT_EQ(vlk::AbbreviationOfLanguage(0x07), "DEU");
    EXPECT_EQ(vlk::AbbreviationOfLanguage(0x3FF), "");
    std::set<std::string> unique;
    for (const auto& entry : table)
        unique.insert(entry.abbreviation);
    EXPECT_EQ(unique.size(), 69u);
}

TEST(LanguageTable, MapsLocaleNamesToLanguages)
{
    // Territory, encoding and modifier do not count: "sr_RS@latin" gives 0x1A as "sr" would. Both
    // nb and nn lead to 0x14, while C, POSIX and unknown names give 0.
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"de_DE.UTF-8", 0x07}, {"de_AT", 0x07},   {"en_US.UTF-8", 0x09}, {"fr", 0x0C}, {"nb_NO.UTF-8", 0x14},
        {"nn_NO", 0x14},       {"sr_RS@latin", 0x1A}, {"zh_CN.GB2312", 0x04}, {"C", 0},  {"C.UTF-8", 0},
        {"POSIX", 0},          {"", 0},           {"xx_YY", 0},
    };
    for (const auto& [locale, language] : cases)
        EXPECT_EQ(vlk::LanguageOfLocaleName(locale), language) << locale;
}

// A folder of packs as an installation could hold them: two usable ones and
// every kind that must never be offered.
class LanguageSupportTest : public ::testing::Test {
protected:
    // The folder lies under env.root(), which is usable here because members are constructed
    // before the constructor's body runs.
    LanguageSupportTest() { fs::create_directories(folder()); }

    fs::path folder() const { return env.root() / "bin"; }

    void Install(const char* built, const std::string& as)
    {
        // A new file, never one written over: a loaded library may still map the old one.
        fs::remove(folder() / as);
        fs::copy_file(testsupport::BuildBin() / built, folder() / as);
    }

    // The system language is always set, with 0 for none, so that the results do not depend on the
    // locale of the machine running the tests.
    CLanguageSupport Support(std::uint16_t system_language = 0)
    {
        CLanguageSupport support("ZEK", "", kProgramVersion);
        support.SetSearchFolders({folder()});
        support.SetSystemLanguage(system_language);
        return support;
    }

    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on with
    // the failure recorded.
    void SetLanguageValue(const std::string& value)
    {
        vlk::RegistryKey key;
        ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, kSettingsKey, true, key), vlk::RegStatus::Ok);
        ASSERT_EQ(key.WriteString("Language", value), vlk::RegStatus::Ok);
    }

    // Gives nullopt when the key or the value cannot be read, which lets a test tell "nothing
    // stored" from a stored text.
    std::optional<std::string> LanguageValue()
    {
        vlk::RegistryKey key;
        std::string value;
        if (vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, kSettingsKey, false, key) != vlk::RegStatus::Ok ||
            key.ReadString("Language", value) != vlk::RegStatus::Ok)
            return std::nullopt;
        return value;
    }

    testsupport::TestEnvironment env;
    vlk::ResourceTable table{vlk::ZekBuiltinTexts()};
};

// Two of the installed files may be offered. The others each break one condition: version,
// language, version record, pack export, program prefix, file ending, being a library, or being a
// file at all.
TEST_F(LanguageSupportTest, OffersOnlyPacksOfTheProgramsVersionWithALanguage)
{
    Install("vlk_test_pack.so", "ZEK_L_ENG.so");
    Install("vlk_test_pack_deu.so", "ZEK_L_DEU.so");
    Install("vlk_test_pack_build1.so", "ZEK_L_FRA.so");
    Install("vlk_test_pack_major2.so", "ZEK_L_ITA.so");
    Install("vlk_test_pack_neutral.so", "ZEK_L_NEU.so");
    Install("vlk_test_pack_unversioned.so", "ZEK_L_NOV.so");
    Install("vlk_test_pack_none.so", "ZEK_L_NON.so");
    Install("vlk_test_pack.so", "PAGEWRIGHT_L_ENG.so");
    Install("vlk_test_pack.so", "ZEK_L_ENG.so.bak");
    std::ofstream(folder() / "ZEK_L_TXT.so") << "not a library\n";
    fs::create_directory(folder() / "ZEK_L_DIR.so");

    auto support = Support();
    // Makes every name longer than 50 characters, so the expected size of 40 below shows that
    // names are cut.
    support.SetDisplayName([](const vlk::LanguageEntry& e) { return std::string(e.iso639) + std::string(50, '-'); });
    ASSERT_EQ(support.EnumerateLanguages(), 2);
    // Compared as sets because the order in which the folder's files are found is not fixed.
    std::set<std::uint16_t> languages(support.usable_languages().begin(), support.usable_languages().end());
    EXPECT_EQ(languages, (std::set<std::uint16_t>{0x07, 0x09}));
    // The three lists run in parallel: index i must mean the same pack in each of them.
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string name = support.usable_names()[i];
        EXPECT_EQ(name.size(), 40u);
        EXPECT_EQ(support.library_files()[i].filename(),
                  support.usable_languages()[i] == 0x07 ? "ZEK_L_DEU.so" : "ZEK_L_ENG.so");
    }
}

// A FIFO of a pack's name (planted in a pack folder) is no pack: the
// program starts with its built-in texts in place of waiting on it.
TEST_F(LanguageSupportTest, AFifoOfAPacksNameIsPassedOverWithoutWaiting)
{
    Install("vlk_test_pack_deu.so", "ZEK_L_DEU.so");
    const fs::path fifo = folder() / "ZEK_L_ENG.so";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    SetLanguageValue("ENG");

    auto support = Support();
    auto loading = std::async(std::launch::async, [&] { return support.LoadBestLanguage(table); });
    if (loading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));  // lets a waiting loader go on
        ADD_FAILURE() << "the start waits on the FIFO";
    }
    EXPECT_FALSE(loading.get());
    ASSERT_EQ(support.EnumerateLanguages(), 1);
    EXPECT_EQ(support.library_files()[0].filename(), "ZEK_L_DEU.so");
}

TEST_F(LanguageSupportTest, TheUsersChoiceInAnyCaseLoadsItsPack)
{
    Install("vlk_test_pack.so", "ZEK_L_ENG.so");
    Install("vlk_test_pack_deu.so", "ZEK_L_DEU.so");
    SetLanguageValue("eng");
    // The system language is German and a German pack is there, so English can only come from the
    // stored choice. Loading also rewrites the value in the table's spelling, "eng" as "ENG".
    auto support = Support(0x07);
    ASSERT_TRUE(support.LoadBestLanguage(table));
    EXPECT_EQ(support.current_language(), 0x09);
    EXPECT_EQ(table.String(1451), "Wrong file");
    EXPECT_EQ(LanguageValue(), "ENG");
}

TEST_F(LanguageSupportTest, APackOfAnotherVersionIsNeverLoaded)
{
    // Both variants go under the same file name; Install removes the first before it copies the
    // second.
    for (const char* built : {"vlk_test_pack_build1.so", "vlk_test_pack_major2.so"}) {
        SCOPED_TRACE(built);
        Install(built, "ZEK_L_ENG.so");
        SetLanguageValue("ENG");
        EXPECT_FALSE(Support().LoadBestLanguage(table));
        EXPECT_EQ(table.String(1451), "Falsche Datei");
    }
}

TEST_F(LanguageSupportTest, AValueNotInTheTableKeepsTheBuiltInTexts)
{
    Install("vlk_test_pack.so", "ZEK_L_ENG.so");
    Install("vlk_test_pack_neutral.so", "ZEK_L_NEU.so");
    SetLanguageValue("Klingonisch");
    // System language and installed pack are both English, so a false result shows that an unknown
    // value does not fall back to the system language. The value itself is left as it was.
    auto support = Support(0x09);
    EXPECT_EQ(support.GetWantedLanguage(), 0);
    EXPECT_FALSE(support.LoadBestLanguage(table));
    EXPECT_EQ(table.String(1451), "Falsche Datei");
    EXPECT_EQ(LanguageValue(), "Klingonisch");
}

TEST_F(LanguageSupportTest, WithoutAChoiceTheSystemLanguageIsLoadedAndStored)
{
    Install("vlk_test_pack_deu.so", "ZEK_L_DEU.so");
    // Only a German pack is installed, so English as system language loads nothing and, as the
    // next line checks, stores nothing either.
    EXPECT_FALSE(Support(0x09).LoadBestLanguage(table));
    EXPECT_EQ(LanguageValue(), std::nullopt);

    auto support = Support(0x07);
    EXPECT_TRUE(support.LoadBestLanguage(table));
    EXPECT_EQ(LanguageValue(), "DEU");
}

TEST_F(LanguageSupportTest, SelectingByIndexStoresThatLanguage)
{
    Install("vlk_test_pack_deu.so", "ZEK_L_DEU.so");
    auto support = Support();
    EXPECT_EQ(support.SelectLanguageByIndex(0), 0x07);
    EXPECT_EQ(LanguageValue(), "DEU");
    // With one pack installed, index 1 is out of range: the result is 0 and the stored choice
    // stays.
    EXPECT_EQ(support.SelectLanguageByIndex(1), 0);
    EXPECT_EQ(LanguageValue(), "DEU");
}

TEST_F(LanguageSupportTest, AFailedSaveFallsBackToTheSystemLanguage)
{
    // A regular file stands where the registry path needs a folder, so nothing can be created
    // below it and every save fails.
    std::ofstream(env.root() / "blocker") << "x";
    testsupport::ScopedEnv user("VLK_USER_REGISTRY", (env.root() / "blocker" / "registry").string());
    auto support = Support(0x0C);
    EXPECT_EQ(support.GetWantedLanguage(), 0x0C);
    support.SaveLanguage(0x09);
    // The language asked for, 0x09, is not taken over when it could not be stored; the system
    // language 0x0C counts instead.
    EXPECT_EQ(support.current_language(), 0x0C);
}

}  // namespace
