// The print driver's German pack, which ships beside libPagewright.so.
#include <gtest/gtest.h>

#include "lang/language_support.h"
#include "lang/pagewright_texts.h"
#include "pack_texts_check.h"
#include "platform/registry.h"
#include "testsupport/testsupport.h"

namespace {

constexpr VlkModuleVersion kDriverVersion{VLK_MODULE_VERSION_ABI, {VLK_PROJECT_VERSION}, "Pagewright", "", 0x0409};

TEST(PagewrightGermanPack, TranslatesEveryTextOfTheDriverWithTheSameConversions)
{
    std::string error;
    const auto pack =
        vlk::LoadedLanguagePack::Load((testsupport::BuildBin() / "PAGEWRIGHT_L_DEU.so").string(), &error);
    ASSERT_TRUE(pack) << error;
    ExpectEveryTextTranslated(pack->pack(), vlk::PagewrightBuiltinTexts());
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
