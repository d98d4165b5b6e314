// The English pack that ships beside the main program.
#include <gtest/gtest.h>

#include "lang/language_support.h"
#include "lang/zek_texts.h"
#include "platform/registry.h"
#include "testsupport/testsupport.h"

namespace {

constexpr VlkModuleVersion kProgramVersion{VLK_MODULE_VERSION_ABI, {VLK_PROJECT_VERSION}, "zek", "", 0x0407};

std::shared_ptr<const vlk::LoadedLanguagePack> EnglishPack()
{
    std::string error;
    auto pack = vlk::LoadedLanguagePack::Load((testsupport::BuildBin() / "ZEK_L_ENG.so").string(), &error);
    EXPECT_TRUE(pack) << error;
    return pack;
}

// A text the pack lacks would show German in an English program, and one
// that converts otherwise would be ignored.
TEST(EnglishPack, TranslatesEveryTextOfTheProgramWithTheSameConversions)
{
    const auto pack = EnglishPack();
    ASSERT_TRUE(pack);
    const VlkLanguagePack& p = pack->pack();
    const vlk::BuiltinTexts builtin = vlk::ZekBuiltinTexts();
    auto check = [](const char* english, const char* german, const std::string& key) {
        ASSERT_NE(english, nullptr) << key;
        EXPECT_NE(std::string(english), "") << key;
        EXPECT_EQ(vlk::Conversions(english), vlk::Conversions(german)) << key;
    };
    for (const auto& e : builtin.strings)
        check(p.string_text(e.id), e.text, "string " + std::to_string(e.id));
    for (const auto& e : builtin.dialogs)
        check(p.dialog_text(e.dialog, e.control), e.text,
              "dialog " + std::to_string(e.dialog) + "/" + std::to_string(e.control));
    for (const auto& e : builtin.menus)
        check(p.menu_text(e.menu, e.command), e.text,
              "menu " + std::to_string(e.menu) + "/" + std::to_string(e.command));
    EXPECT_EQ(pack->version().language, 0x0409);
}

TEST(EnglishPack, IsLoadedFromBesideTheProgramForEng)
{
    testsupport::TestEnvironment env;
    vlk::RegistryKey key;
    ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, "Software\\VLK\\ZEK\\Settings", true, key),
              vlk::RegStatus::Ok);
    ASSERT_EQ(key.WriteString("Language", "eng"), vlk::RegStatus::Ok);

    vlk::ResourceTable table(vlk::ZekBuiltinTexts());
    vlk::CLanguageSupport support("ZEK", "", kProgramVersion);
    ASSERT_TRUE(support.LoadBestLanguage(table));
    EXPECT_EQ(table.Menu(vlk::zek_text::kMenuFrame, vlk::zek_text::kPopupDatei), "&File");
    EXPECT_EQ(table.FormatDialog(100, 1098, {"1.5", "29106"}), "Release 1.5 (Build 29106)");
}

}  // namespace
