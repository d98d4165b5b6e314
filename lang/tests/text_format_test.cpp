/*
 * Checks that text formatting fills printf-like conversions from a typed argument list and leaves
 * in place what it can't fill. The tests go from single format strings, through the list of
 * conversion kinds found in a text, to a resource table where a loaded language pack overrides
 * built-in texts.
 */
#include "lang/text_format.h"

#include <gtest/gtest.h>

#include <clocale>

#include "lang/zek_texts.h"
#include "testsupport/testsupport.h"

namespace {

using vlk::ConversionKind;
using vlk::FormatText;

TEST(TextFormat, FillsTheConversionsOfTheProgramsTexts)
{
    // The format member only labels a failure; some rows hold a description there, and the string
    // under test is the one passed to FormatText.
    struct Case {
        const char* format;
        std::string expected;
        std::string got;
    };
    // A conversion with a missing or wrong-kind argument stays as written, and inserted text is
    // not scanned again.
    const Case cases[] = {
        {"Release %s (Build %s)", "Release 1.5 (Build 29106)", FormatText("Release %s (Build %s)", {"1.5", "29106"})},
        {"zwischen %2.2fs und %3.2fs", "zwischen 0.05s und 60.00s",
         FormatText("zwischen %2.2fs und %3.2fs", {0.05, 60.0})},
        {"%1.2f", "1.25", FormatText("%1.2f", {1.25})},
        {"%6.1f|", "   2.5|", FormatText("%6.1f|", {2.5})},
        {"%d of %lu, %i%%", "3 of 7, 50%",
         FormatText("%d of %lu, %i%%", {std::int64_t{3}, std::int64_t{7}, std::int64_t{50}})},
        {"%s without its argument", "%s without its argument", FormatText("%s without its argument", {})},
        {"%n %x %p %.*s stay", "%n %x %p %.*s stay", FormatText("%n %x %p %.*s stay", {"a", "b"})},
        {"a number where text is wanted", "%s", FormatText("%s", {std::int64_t{4}})},
        {"a text with conversions as argument", "%s%n", FormatText("%s", {"%s%n"})},
        {"trailing %", "100 %", FormatText("100 %", {})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.format;
}

TEST(TextFormat, UsesAPointWhateverTheLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string that old points to.
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(FormatText("%3.2f", {1.5}), "1.50");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(TextFormat, ConversionsTellWhichTextsAreInterchangeable)
{
    using K = ConversionKind;
    EXPECT_EQ(vlk::Conversions("Bitte %s zwischen %1.2f und %1.2f, 100%%"),
              (std::vector<K>{K::Text, K::Decimal, K::Decimal}));
    // Length and signedness don't matter: all five count as Integer.
    EXPECT_EQ(vlk::Conversions("%ld %lu %d %i %u"), std::vector<K>(5, K::Integer));
    // Unsupported conversions add no entry, so "%s%n" doesn't match a text with two %s.
    EXPECT_EQ(vlk::Conversions("%n %x"), std::vector<K>{});
}

// A pack text whose conversions differ from the built-in text's is not used
// for formatting, so "%s%n" in a pack cannot reach memory.
TEST(TextFormat, APackTextWithOtherConversionsFallsBackToTheBuiltInOne)
{
    constexpr vlk::StringText builtin[] = {{1474, "zwischen %2.2fs und %3.2fs"}, {1477, "ZEK"}};
    constexpr vlk::DialogText dialogs[] = {{100, 1098, "Release %s (Build %s)"}};
    vlk::ResourceTable table(vlk::BuiltinTexts{builtin, dialogs, {}});
    table.UsePack(vlk::LoadedLanguagePack::Load((testsupport::BuildBin() / "vlk_test_pack_format.so").string()));
    // Both texts take two decimals, so the pack's wording is used.
    EXPECT_EQ(table.FormatString(1474, {0.05, 1.0}), "between 0.05 s and 1.00 s");
    EXPECT_EQ(table.FormatDialog(100, 1098, {"1.5", "29106"}), "Release 1.5 (Build 29106)");
    // Plain lookup without formatting still returns the pack's text.
    EXPECT_EQ(table.Dialog(100, 1098), "%s%n");
}

}  // namespace
