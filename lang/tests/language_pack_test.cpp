/*
 * Loads small test libraries as language packs and checks how a ResourceTable lays them over the
 * built-in texts. A pack text wins where there is one, the built-in text serves otherwise, and
 * taking the pack away restores the table. The remaining tests cover the pack's lifetime inside
 * the table and the files that the loader must turn down.
 */
#include "lang/language_pack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lang/zek_texts.h"
#include "testsupport/testsupport.h"

namespace {

using vlk::LoadedLanguagePack;

std::string Pack(const char* name)
{
    return (testsupport::BuildBin() / name).string();
}

TEST(LanguagePack, ReplacesTheTextsItHasAndLeavesTheOthers)
{
    std::string error;
    auto pack = LoadedLanguagePack::Load(Pack("vlk_test_pack.so"), &error);
    ASSERT_TRUE(pack) << error;
    EXPECT_EQ(pack->pack().language, 0x0409);
    EXPECT_EQ(pack->version().abi, VLK_MODULE_VERSION_ABI);
    EXPECT_STREQ(pack->version().name, "test pack");

    vlk::ResourceTable table(vlk::ZekBuiltinTexts());
    table.UsePack(pack);
    EXPECT_EQ(table.String(1451), "Wrong file");
    EXPECT_EQ(table.String(1456), "Parameter");  // not in the pack: built-in
    EXPECT_EQ(table.String(90001), "only in the pack");
    // Id 90001 is not a built-in text, so HasString has to ask the pack too; it turns false again
    // once the pack is gone.
    EXPECT_TRUE(table.HasString(90001));
    EXPECT_EQ(table.Dialog(173, 0), "Hardware type");
    // The fallback works text by text: the pack has control 0 of dialog 173 but not control 1106.
    EXPECT_EQ(table.Dialog(173, 1106), "ohne Erdstrom");
    EXPECT_EQ(table.Menu(128, 2857), "Open");
    EXPECT_EQ(table.Menu(128, 2856), "Neue Parameter");

    table.UsePack(nullptr);
    EXPECT_EQ(table.String(1451), "Falsche Datei");
    EXPECT_EQ(table.Menu(128, 2857), "Öffnen");
    EXPECT_FALSE(table.HasString(90001));
}

// The table keeps the library loaded: its texts stay valid after the
// loader's own reference is gone.
TEST(LanguagePack, StaysLoadedWhileATableUsesIt)
{
    vlk::ResourceTable table(vlk::ZekBuiltinTexts());
    table.UsePack(LoadedLanguagePack::Load(Pack("vlk_test_pack.so")));
    EXPECT_EQ(table.String(1451), "Wrong file");
    EXPECT_EQ(table.Dialog(173, 0), "Hardware type");
}

TEST(LanguagePack, RefusesFilesThatAreNoPackOfThisAbi)
{
    testsupport::TempDir dir;
    const std::string text = (dir.path() / "ZEK_L_TXT.so").string();
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the loader opens it.
    std::ofstream(text) << "not a library\n";
    struct Case {
        const char* what;
        std::string file;
        bool exists;
    };
    const Case cases[] = {
        {"missing file", (dir.path() / "ZEK_L_XXX.so").string(), false},
        {"text file", text, true},
        {"no pack export", Pack("vlk_test_pack_none.so"), true},
        {"no version record", Pack("vlk_test_pack_unversioned.so"), true},
        {"another ABI", Pack("vlk_test_pack_abi99.so"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Makes sure each case fails for its own reason: a test library that was not built would
        // otherwise be refused as a missing file and pass unnoticed.
        ASSERT_EQ(std::filesystem::exists(c.file), c.exists);
        std::string error;
        EXPECT_EQ(LoadedLanguagePack::Load(c.file, &error), nullptr);
        EXPECT_NE(error, "");
        // The error text is optional: without a place for it the refusal must be the same null
        // result.
        EXPECT_EQ(LoadedLanguagePack::Load(c.file), nullptr);
    }
}

}  // namespace
