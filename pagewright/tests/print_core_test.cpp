// The print driver's cores: page arithmetic, the text export, caption
// blocks and the page setup in the user's settings.
#include <gtest/gtest.h>

#include "lang/pagewright_texts.h"
#include "pagewright/page_layout.h"
#include "pagewright/print_config.h"
#include "pagewright/print_table.h"
#include "platform/registry.h"
#include "testsupport/testsupport.h"

namespace {

using vlk::CPageLayout;
using vlk::LayoutStatus;

// A started page counts in full, so 31 items at 10 rows need 4 pages, while 30 fill exactly 3. No
// items still give one page. With zero or negative rows per page there is no quotient, and the
// result is 0 pages.
TEST(PageLayout, PagesAreTheRoundedUpQuotientAndAtLeastOne)
{
    struct Case {
        int items;
        int rows_per_page;
        int pages;
    };
    const Case cases[] = {{25, 10, 3}, {30, 10, 3}, {31, 10, 4}, {1, 10, 1},
                          {0, 10, 1},  {10, 1, 10}, {5, 0, 0},   {5, -3, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(vlk::PageCount(c.items, c.rows_per_page), c.pages) << c.items << " at " << c.rows_per_page;
}

// The result has one edge more than there are columns, from 0 to the page width. Each edge is the
// sum of the widths so far, scaled to the page: 300 of 600 list units on a page of 600 gives 300.
TEST(PageLayout, ColumnEdgesSpanThePageInProportionAndEquallyWhenAllAreNarrowedToNothing)
{
    struct Case {
        const char* what;
        std::vector<int> widths;
        int page_width;
        std::vector<int> edges;
    };
    // In the truncated case the edges are 100/3 = 33 and 200/3 = 66, while the last is exactly
    // 100, so rounding leaves no gap at the right. When all widths are 0 there is no proportion to
    // keep, and 600 is split into three times 200.
    const Case cases[] = {
        {"as the list", {150, 150, 300}, 600, {0, 150, 300, 600}},
        {"first column widened", {300, 150, 150}, 600, {0, 300, 450, 600}},
        {"scaled up", {100, 100}, 1000, {0, 500, 1000}},
        {"truncated", {1, 1, 1}, 100, {0, 33, 66, 100}},
        {"one column narrowed to nothing", {150, 0, 150}, 600, {0, 300, 300, 600}},
        {"every column narrowed to nothing", {0, 0, 0}, 600, {0, 200, 400, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vlk::ScaleColumnEdges(c.widths, c.page_width), c.edges) << c.what;
}

// A page of 1000 units: rows of 9 + 1 below a title row that starts at 40.
CPageLayout Measured(int bottom)
{
    CPageLayout layout;
    layout.left = 50;
    layout.right = 650;
    layout.top = 20;
    layout.bottom = bottom;
    layout.row_height = 9;
    layout.header_height = 20;
    layout.footer_area = 30;
    return layout;
}

// The page is 650 - 50 = 600 wide, so two equal columns have their edges at 0, 300 and 600. 25
// items at 10 rows make 3 pages.
TEST(PageLayout, RowsPerPageLeaveOneRowFreeAboveTheFooter)
{
    // Rows start at 20 + 20 + 9 + 1 = 50; 50 + 11 * 10 + 30 = 190 gives 11 - 1 rows.
    CPageLayout layout = Measured(190);
    ASSERT_EQ(vlk::CompleteLayout(layout, std::vector<int>{150, 150}, 25), LayoutStatus::Ok);
    EXPECT_EQ(layout.rows_top, 50);
    EXPECT_EQ(layout.rows_per_page, 10);
    EXPECT_EQ(layout.page_count, 3);
    EXPECT_EQ(layout.edges, (std::vector<int>{0, 300, 600}));
    // Pages count from 1 and items from 0: page 3 starts after 2 * 10 items, at item 20.
    EXPECT_EQ(layout.FirstItem(3), 20);
    // Row 10 is the one kept free: it would start at 50 + 10 * 10 = 150 and end at 160, just where
    // the footer area of 30 above 190 begins.
    EXPECT_EQ(layout.RowTop(10), 150);
    // 30 items fill three pages to the last row and must not open a fourth.
    CPageLayout exact = Measured(190);
    ASSERT_EQ(vlk::CompleteLayout(exact, std::vector<int>{150, 150}, 30), LayoutStatus::Ok);
    EXPECT_EQ(exact.page_count, 3);
}

// Two failures are kept apart: NoRoom, when the page cannot hold a row or has no width, and Empty,
// when there is nothing to print.
TEST(PageLayout, NoWidthOrNoRowIsNoRoomAndNoItemsOrColumnsIsEmpty)
{
    struct Case {
        const char* what;
        CPageLayout layout;
        std::vector<int> widths;
        int items;
        LayoutStatus status;
    };
    CPageLayout no_width = Measured(190);
    no_width.right = no_width.left;
    CPageLayout crossed = Measured(190);
    crossed.right = crossed.left - 100;
    // With the bottom at 99, 99 - 30 - 50 = 19 units are left for rows of 10. One fits, and taking
    // off the free row leaves none. At 40 the footer would begin at 10, above the first row at 50.
    const Case cases[] = {
        {"one row fits but is kept free", Measured(99), {150}, 5, LayoutStatus::NoRoom},
        {"footer above the rows", Measured(40), {150}, 5, LayoutStatus::NoRoom},
        {"margins meet", no_width, {150}, 5, LayoutStatus::NoRoom},
        {"margins cross", crossed, {150}, 5, LayoutStatus::NoRoom},
        {"no columns", Measured(190), {}, 5, LayoutStatus::Empty},
        {"no items", Measured(190), {150}, 0, LayoutStatus::Empty},
    };
    // Copied on purpose: CompleteLayout writes its results into the layout, and the cases are
    // const.
    for (Case c : cases)
        EXPECT_EQ(vlk::CompleteLayout(c.layout, c.widths, c.items), c.status) << c.what;
}

// Two columns and one data row whose second value the caller chooses, so that this value can
// decide the second column's width. The 150s are list widths; the text export goes by text lengths
// instead.
vlk::CPrintTable OneRowTable(std::string value)
{
    return {{{"Parameter", 150, vlk::CellAlignment::Left}, {"Wert", 150, vlk::CellAlignment::Left}},
            {{{"Erde", std::move(value)}, false}}};
}

TEST(TextExport, ColumnsAreAsWideAsTheirLongestTextPlusTwoBlanks)
{
    // "Parameter" has 9 characters and "DEFINITE_TIME" 13; with two blanks after each column a
    // line has 11 + 15 = 26.
    const std::string dashes(26, '-');
    EXPECT_EQ(vlk::ExportTableText(OneRowTable("DEFINITE_TIME")),
              "\r\n" + dashes + "\r\n" + "Parameter  Wert           \r\n" + dashes + "\r\n" +
                  "Erde       DEFINITE_TIME  \r\n");
}

// Rows marked as separators are written as a full dash line in place of their texts. Their texts
// must not widen a column either: the first one here has 26 characters, yet the column stays at
// 14.
TEST(TextExport, SeparatorsAreDashLinesAndCountNoWidthAndUtf8CountsCharacters)
{
    vlk::CPrintTable table = OneRowTable("0.20 x Is");
    table.rows.push_back({{"--------------------------", "ignored as well"}, true});
    table.rows.push_back({{"Auslösewert L1", "1.63 x I min"}, false});
    const std::string text = vlk::ExportTableText(table);
    // Widths 14 ("Auslösewert L1") and 12: every line has 30 characters.
    const std::string dashes(30, '-');
    EXPECT_EQ(text, "\r\n" + dashes + "\r\n" + "Parameter       Wert          \r\n" + dashes + "\r\n" +
                        "Erde            0.20 x Is     \r\n" + dashes + "\r\n" +
                        "Auslösewert L1  1.63 x I min  \r\n");
    // The ö takes two bytes in UTF-8, so the string has 12 bytes but 11 characters. Padding by
    // bytes would leave that row one blank short.
    EXPECT_EQ(vlk::CharacterCount("Auslösewert"), 11u);
}

// Both blocks open with a line break. The closing block leaves out the line of an empty second
// heading instead of writing an empty line for it.
TEST(TextExport, TheFileHasHeaderTableAndFooterWithTheirBlocks)
{
    const vlk::CPrintTable table = OneRowTable("1.50");
    const std::string closing = vlk::ClosingBlock("", "Printdriver Version: 1.0.0.0, C", "Printdate: heute");
    EXPECT_EQ(closing, "\r\nPrintdriver Version: 1.0.0.0, C\r\nPrintdate: heute\r\n");
    EXPECT_EQ(vlk::ClosingBlock("Ausloesewerte", "V", "D"), "\r\nAusloesewerte\r\nV\r\nD\r\n");
    EXPECT_EQ(vlk::TitleBlock("Abgang 3"), "\r\nAbgang 3\r\n");
    // Two line breaks part the table from the footer. The footer's text ends in a blank without a
    // break, so the closing block's own leading break is what ends that line.
    EXPECT_EQ(vlk::ExportFileText("Kopf\r\n", vlk::TitleBlock("T"), table, "Fuss ", closing),
              "Kopf\r\n\r\nT\r\n\r\n" + vlk::ExportTableText(table) + "\r\n\r\nFuss " + closing);
}

// The second write replaces the old contents rather than adding to them. A missing folder makes
// the write fail and is not created along the way.
TEST(TextExport, WritesTheWholeFileOrNone)
{
    testsupport::TempDir dir;
    const auto file = dir.path() / "ZEK_DATEI.TXT";
    ASSERT_TRUE(vlk::WriteExportFile(file, "alt"));
    ASSERT_TRUE(vlk::WriteExportFile(file, "a\r\nb\r\n"));
    EXPECT_EQ(testsupport::ReadFile(file), "a\r\nb\r\n");
    EXPECT_FALSE(vlk::WriteExportFile(dir.path() / "missing" / "x.txt", "a"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

// Reading with nothing stored gives the defaults and also creates the key, so the check for the
// key has to come after the load.
TEST(PrintConfig, FirstUseGivesTheDefaults)
{
    testsupport::TestEnvironment env;
    const vlk::CPrintConfig config = vlk::LoadPrintConfig("ZEK", vlk::PagewrightResources());
    EXPECT_EQ(config.left_margin, 10);
    EXPECT_EQ(config.right_margin, 10);
    EXPECT_EQ(config.top_margin, 10);
    EXPECT_EQ(config.bottom_margin, 10);
    EXPECT_EQ(config.header_font, "Arial");
    EXPECT_EQ(config.header_font_size, 12);
    EXPECT_EQ(config.footer_font, "Times New Roman");
    EXPECT_EQ(config.footer_font_size, 6);
    EXPECT_EQ(config.table_font, "Arial");
    EXPECT_EQ(config.table_font_size, 8);
    EXPECT_EQ(config.page_header, "VLK- App. PC-Software\r\nThis is the header of the file\r\n");
    EXPECT_EQ(config.page_footer, "Pagewright\r\nVLK-App. PC-Software ");
    vlk::RegistryKey key;
    EXPECT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, "Software\\VLK\\ZEK\\PrintConfigData", false, key),
              vlk::RegStatus::Ok);  // made by the first read
}

// Two names are saved before either is read, which shows that the second does not overwrite the
// first. Whole setups are compared, so a field lost on the way would be noticed.
TEST(PrintConfig, IsStoredPerSettingsNameUnderTheValueNamesOfTheUserHive)
{
    testsupport::TestEnvironment env;
    vlk::CPrintConfig zek = vlk::DefaultPrintConfig(vlk::PagewrightResources());
    zek.top_margin = 25;
    zek.table_font = "Liberation Mono";
    zek.footer_font_size = 9;
    zek.page_header = std::string(250, 'K') + "\r\n";  // longer than the 200 bytes a reader once took
    ASSERT_EQ(vlk::SavePrintConfig("ZEK", zek), vlk::RegStatus::Ok);
    vlk::CPrintConfig other = vlk::DefaultPrintConfig(vlk::PagewrightResources());
    // A margin of 0 is a valid value and must come back as 0, not as the default of 10.
    other.left_margin = 0;
    ASSERT_EQ(vlk::SavePrintConfig("OTHER", other), vlk::RegStatus::Ok);

    EXPECT_EQ(vlk::LoadPrintConfig("ZEK", vlk::PagewrightResources()), zek);
    EXPECT_EQ(vlk::LoadPrintConfig("OTHER", vlk::PagewrightResources()), other);
    vlk::RegistryKey key;
    ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, "Software\\VLK\\ZEK\\PrintConfigData", false, key),
              vlk::RegStatus::Ok);
    std::vector<std::string> names;
    ASSERT_EQ(key.EnumValueNames(names), vlk::RegStatus::Ok);
    // One value per field: four margins, three fonts, three font sizes, the page header and the
    // page footer.
    EXPECT_EQ(names.size(), 12u);
    std::uint32_t top = 0;
    EXPECT_EQ(key.ReadDword("rcMarginMM.top", top), vlk::RegStatus::Ok);
    EXPECT_EQ(top, 25u);
    std::string font;
    EXPECT_EQ(key.ReadString("csFtPrint", font), vlk::RegStatus::Ok);
    EXPECT_EQ(font, "Liberation Mono");
}

// Each value is checked by itself: a bad one falls back to its own default, while a good one
// beside it is still taken.
TEST(PrintConfig, StoredValuesOutOfRangeOrOfAnotherTypeKeepTheirDefaults)
{
    testsupport::TestEnvironment env;
    vlk::RegistryKey key;
    ASSERT_EQ(vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, "Software\\VLK\\ZEK\\PrintConfigData", true, key),
              vlk::RegStatus::Ok);
    // Margins go from 0 to 300 and font sizes from 1 to 144, so 301 and the size 0 below each miss
    // by one.
    ASSERT_EQ(key.WriteDword("rcMarginMM.left", 301), vlk::RegStatus::Ok);
    ASSERT_EQ(key.WriteDword("iFtPrint", 0), vlk::RegStatus::Ok);
    // Read as a signed 32-bit number this is -1, so it has to be refused whichever way it is
    // converted.
    ASSERT_EQ(key.WriteDword("iFtHead", 0xFFFFFFFFu), vlk::RegStatus::Ok);
    // A number stored as a string is not converted, although 20 would be a valid margin. The font
    // name stored as a number below is the opposite case.
    ASSERT_EQ(key.WriteString("rcMarginMM.top", "20"), vlk::RegStatus::Ok);
    ASSERT_EQ(key.WriteDword("csFtFoot", 7), vlk::RegStatus::Ok);
    // The upper limit itself is allowed and is the one stored value that gets through.
    ASSERT_EQ(key.WriteDword("rcMarginMM.right", 300), vlk::RegStatus::Ok);
    const vlk::CPrintConfig config = vlk::LoadPrintConfig("ZEK", vlk::PagewrightResources());
    EXPECT_EQ(config.left_margin, 10);
    EXPECT_EQ(config.table_font_size, 8);
    EXPECT_EQ(config.header_font_size, 12);
    EXPECT_EQ(config.top_margin, 10);
    EXPECT_EQ(config.footer_font, "Times New Roman");
    EXPECT_EQ(config.right_margin, 300);
}

}  // namespace
