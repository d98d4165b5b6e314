// The print driver's German pack, which ships beside libPagewright.so.
#include <gtest/gtest.h>

#include "lang/language_support.h"
#include "lang/pagewright_texts.h"
#include "platform/registry.h"
#include "testsupport/testsupport.h"

namespace {

constexpr VlkModuleVersion kDriverVersion{VLK_MODULE_VERSION_ABI, {VLK_PROJECT_VERSION}, "Pagewright", "", 0x0409};

// A text the pack lacks would show English in a German dialog, and one
// that converts otherwise would be ignored.
TEST(PagewrightGermanPack, TranslatesEveryTextOfTheDriverWithTheSameConversions)
{
    std::string error;
    const auto pack =
        vlk::LoadedLanguagePack::Load((testsupport::BuildBin() / "PAGEWRIGHT_L_DEU.so").string(), &error);
    ASSERT_TRUE(pack) << error;
    const VlkLanguagePack& p = pack->pack();
    const vlk::BuiltinTexts builtin = vlk::PagewrightBuiltinTexts();
    auto check = [](const char* german, const char* english, const std::string& key) {
        ASSERT_NE(german, nullptr) << key;
        EXPECT_NE(std::string(german), "") << key;
        EXPECT_EQ(vlk::Conversions(german), vlk::Conversions(english)) << key;
    };
    for (const auto& e : builtin.strings)
        check(p.string_text(e.id), e.text, "string " + std::to_string(e.id));
    for (const auto& e : builtin.dialogs)
        check(p.dialog_text(e.dialog, e.control), e.text,
              "dialog " + std::to_string(e.dialog) + "/" + std::to_string(e.control));
    for (const auto& e : builtin.menus)
        check(p.menu_text(e.menu, e.command), e.text,
              "menu " + std::to_string(e.menu) + "/" + std::to_string(e.command));
    EXPECT_EQ(pack->version().language, 0x0407);
}

// The driver looks for its packs under its own key and takes the language
// from the settings name's key, which for the main program is its own.
TEST(PagewrightGermanPack, IsChosenForDeuUnderTheSettingsName)
{
    testsupport::TestEnvironment env;
    vlk::RegistryKey key;
    ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, "Software\\VLK\\ZEK\\Settings", true, key),
              vlk::RegStatus::Ok);
    ASSERT_EQ(key.WriteString("Language", "DEU"), vlk::RegStatus::Ok);

    vlk::ResourceTable table(vlk::PagewrightBuiltinTexts());
    vlk::CLanguageSupport support("PAGEWRIGHT", "Software\\VLK\\ZEK\\Settings", kDriverVersion);
    support.SetSearchFolders({testsupport::BuildBin()});
    ASSERT_TRUE(support.LoadBestLanguage(table));
    EXPECT_EQ(table.FormatString(vlk::pagewright_text::kPageOf, {std::int64_t{1}, std::int64_t{3}}), "Seite 1 von 3");
    EXPECT_EQ(table.Dialog(vlk::pagewright_text::kDialogPrintList, 2), "Schließen");
}

}  // namespace
