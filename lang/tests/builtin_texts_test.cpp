/*
 * Checks the text tables compiled into the program and its print driver before other tests rely on
 * them. IsUtf8 decodes a text byte by byte and is itself tried on good and bad samples first. The
 * parameterised BuiltinTable suite then runs the same key and encoding checks over both tables,
 * taken by value from the two table functions. The last two tests go through the process-wide
 * ResourceTable instead and pin single texts exactly, blanks and line breaks included.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "lang/pagewright_texts.h"
#include "lang/zek_texts.h"

namespace {

using vlk::BuiltinTexts;

// Strict UTF-8: no stray Latin-1 bytes, no overlong forms, no surrogates.
bool IsUtf8(std::string_view s)
{
    // Indexed by the number of continuation bytes: the smallest code point that needs a sequence
    // of that length. Anything below it is an overlong form.
    static constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    size_t i = 0;
    while (i < s.size()) {
        const auto lead = static_cast<unsigned char>(s[i]);
        size_t extra = 0;
        std::uint32_t cp = lead;
        if (lead >= 0x80) {
            if ((lead & 0xE0) == 0xC0)
                extra = 1, cp = lead & 0x1F;
            else if ((lead & 0xF0) == 0xE0)
                extra = 2, cp = lead & 0x0F;
            else if ((lead & 0xF8) == 0xF0)
                extra = 3, cp = lead & 0x07;
            else
                return false;
        }
        // A single byte has extra 0 and passes, as i is below the size. The lone "\xc3" has i 0,
        // extra 1 and size 1, so it stops here before s[i + k] reads past the end.
        if (i + extra >= s.size())
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: for ü, C3 BC, the lead leaves 3 and 3 << 6 |
            // 0x3C gives 0xFC.
            cp = (cp << 6) | (next & 0x3F);
        }
        // C0 AF decodes to 0x2F, which is below 0x80 and so refused as overlong.
        if (cp < kSmallest[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += extra + 1;
    }
    return true;
}

TEST(Utf8Check, TellsGoodFromBad)
{
    EXPECT_TRUE(IsUtf8("Prüfsumme Öffnen ß"));
    // The literal is split because a hex escape takes in every hex digit that follows, and the f
    // of "fsumme" is one.
    EXPECT_FALSE(IsUtf8("Pr\xfc"
                        "fsumme"));  // Latin-1 ü
    EXPECT_FALSE(IsUtf8("\xc3"));     // cut short
    EXPECT_FALSE(IsUtf8("\xc0\xaf"));  // overlong
}

struct NamedTable {
    const char* name;
    BuiltinTexts texts;
};

class BuiltinTable : public ::testing::TestWithParam<NamedTable> {};

// A repeated key would hide one of the two texts; an empty or non-UTF-8 text
// would show as garbage.
TEST_P(BuiltinTable, KeysAreUniqueAndTextsAreUtf8)
{
    const BuiltinTexts& t = GetParam().texts;
    // Without this an empty table would pass, since the loops below would check nothing.
    ASSERT_FALSE(t.strings.empty());
    std::set<std::uint32_t> strings;
    for (const auto& e : t.strings) {
        SCOPED_TRACE(e.id);
        EXPECT_TRUE(strings.insert(e.id).second);
        EXPECT_TRUE(IsUtf8(e.text));
        EXPECT_NE(std::string_view(e.text), "");
    }
    std::set<std::tuple<std::uint32_t, std::uint32_t>> dialogs;
    for (const auto& e : t.dialogs) {
        SCOPED_TRACE(std::to_string(e.dialog) + "/" + std::to_string(e.control));
        // The key is the pair: a control number may recur in another dialog, but not twice in the
        // same one.
        EXPECT_TRUE(dialogs.insert({e.dialog, e.control}).second);
        EXPECT_TRUE(IsUtf8(e.text));
        EXPECT_NE(std::string_view(e.text), "");
    }
    std::set<std::tuple<std::uint32_t, std::uint32_t>> menus;
    for (const auto& e : t.menus) {
        SCOPED_TRACE(std::to_string(e.menu) + "/" + std::to_string(e.command));
        EXPECT_TRUE(menus.insert({e.menu, e.command}).second);
        EXPECT_TRUE(IsUtf8(e.text));
        EXPECT_NE(std::string_view(e.text), "");
    }
}

// The generator turns the table's name into the test's name suffix, so the names may hold only
// letters, digits and underscores, and must differ.
INSTANTIATE_TEST_SUITE_P(Deliverables, BuiltinTable,
                         ::testing::Values(NamedTable{"zek", vlk::ZekBuiltinTexts()},
                                           NamedTable{"pagewright", vlk::PagewrightBuiltinTexts()}),
                         [](const auto& info) { return std::string(info.param.name); });

// Texts whose blanks, line breaks and spelling other modules and users rely on.
TEST(ZekTexts, ProcessTableServesTheBuiltinTexts)
{
    using namespace vlk::zek_text;
    const vlk::ResourceTable& r = vlk::ZekResources();
    // Both calls must give the same object, so that a pack put into the table by one caller is
    // seen by the others.
    EXPECT_EQ(&r, &vlk::ZekResources());
    EXPECT_EQ(r.String(1490), "   [ A ]");
    EXPECT_EQ(r.String(57369), " x I min");
    EXPECT_EQ(r.String(1454), "Parameter lesen.  Prüfsumme Falsch");
    EXPECT_EQ(r.String(2818), "Schutzgerät mit PC Verbinden\nVerbinden");
    EXPECT_EQ(r.String(131), "tIe>>");
    EXPECT_EQ(r.Menu(kMenuFrame, 2857), "Öffnen");
    EXPECT_EQ(r.Menu(kMenuFrame, kPopupRelais), "&Relais");
    EXPECT_EQ(r.Menu(kMenuToolbars, 2803), "&Workspace");
    EXPECT_EQ(r.Dialog(163, kStatic1), "Achtung, Sie ändern die Einschaltparameter      für I>> und tI>> !");
    EXPECT_EQ(r.Dialog(173, 1104), "Typ  E");
}

TEST(PagewrightTexts, ProcessTableServesTheBuiltinTexts)
{
    const vlk::ResourceTable& r = vlk::PagewrightResources();
    EXPECT_EQ(r.String(103), "VLK- App. PC-Software\r\nThis is the header of the file\r\n");
    EXPECT_EQ(r.String(113), "Text files (*.txt)|*.txt|All Files (*.*)|*.*||");
    EXPECT_EQ(r.Menu(vlk::pagewright_text::kMenuPreview, 57607), "&Print...\tCtrl+P");
    EXPECT_EQ(r.Dialog(145, 1017), "Export to File...");
}

}  // namespace
