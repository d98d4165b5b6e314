// The English pack that ships beside the main program.
#include <gtest/gtest.h>

#include "lang/language_support.h"
#include "lang/zek_texts.h"
#include "pack_texts_check.h"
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

TEST(EnglishPack, TranslatesEveryTextOfTheProgramWithTheSameConversions)
{
    const auto pack = EnglishPack();
    ASSERT_TRUE(pack);
    ExpectEveryTextTranslated(pack->pack(), vlk::ZekBuiltinTexts());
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
