// The language packs that ship beside the main program.
#include <gtest/gtest.h>

#include "lang/language_support.h"
#include "lang/zek_texts.h"
#include "pack_texts_check.h"
#include "platform/registry.h"
#include "testsupport/testsupport.h"

namespace {

// The version the packs are measured against. It takes VLK_PROJECT_VERSION from the build, and its
// language 0x0407 is the one the German pack reports below.
constexpr VlkModuleVersion kProgramVersion{VLK_MODULE_VERSION_ABI, {VLK_PROJECT_VERSION}, "zek", "", 0x0407};

// Uses EXPECT, since ASSERT cannot be used in a function that returns a value. A failed load is
// reported here but still returns null, so the caller has to assert on the result before using it.
std::shared_ptr<const vlk::LoadedLanguagePack> EnglishPack()
{
    std::string error;
    auto pack = vlk::LoadedLanguagePack::Load((testsupport::BuildBin() / "ZEK_L_ENG.so").string(), &error);
    EXPECT_TRUE(pack) << error;
    return pack;
}

TEST(EnglishPack, TranslatesEveryTextOfTheProgramWithTheSameConversions)
{
    const auto pack = EnglishPack();
    ASSERT_TRUE(pack);
    ExpectEveryTextTranslated(pack->pack(), vlk::ZekBuiltinTexts());
    EXPECT_EQ(pack->version().language, 0x0409);
}

// German ships as a pack too, so that the language dialog can offer it.
TEST(GermanPack, HoldsTheBuiltInTextsThemselves)
{
    std::string error;
    const auto pack = vlk::LoadedLanguagePack::Load((testsupport::BuildBin() / "ZEK_L_DEU.so").string(), &error);
    ASSERT_TRUE(pack) << error;
    EXPECT_EQ(pack->version().language, 0x0407);
    // The loops run over the built-in table, so a text the pack lacks comes back null and fails
    // EXPECT_STREQ, with its key in the message.
    const vlk::BuiltinTexts builtin = vlk::ZekBuiltinTexts();
    for (const auto& e : builtin.strings)
        EXPECT_STREQ(pack->pack().string_text(e.id), e.text) << e.id;
    for (const auto& e : builtin.dialogs)
        EXPECT_STREQ(pack->pack().dialog_text(e.dialog, e.control), e.text) << e.dialog << "/" << e.control;
    for (const auto& e : builtin.menus)
        EXPECT_STREQ(pack->pack().menu_text(e.menu, e.command), e.text) << e.menu << "/" << e.command;
    // An id the pack does not have must give null and not an empty text, because null is what
    // marks a text as absent.
    EXPECT_EQ(pack->pack().string_text(1), nullptr);
}

TEST(EnglishPack, IsLoadedFromBesideTheProgramForEng)
{
    testsupport::TestEnvironment env;
    vlk::RegistryKey key;
    ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, "Software\\VLK\\ZEK\\Settings", true, key),
              vlk::RegStatus::Ok);
    ASSERT_EQ(key.WriteString("Language", "eng"), vlk::RegStatus::Ok);

    vlk::ResourceTable table(vlk::ZekBuiltinTexts());
    // No search folder is set on this object, so its default search has to find the pack. The
    // value "eng" is in lower case although the file name has ENG.
    vlk::CLanguageSupport support("ZEK", "", kProgramVersion);
    ASSERT_TRUE(support.LoadBestLanguage(table));
    EXPECT_EQ(table.Menu(vlk::zek_text::kMenuFrame, vlk::zek_text::kPopupDatei), "&File");
    EXPECT_EQ(table.FormatDialog(100, 1098, {"1.5", "29106"}), "Release 1.5 (Build 29106)");
}

}  // namespace
