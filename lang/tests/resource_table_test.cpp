/*
 * Tests the lookups of a ResourceTable that has built-in texts only, without a pack. The small
 * tables below reuse the same few numbers across strings, dialogs and menus, so a lookup that
 * mixes up the kinds or the two halves of a key finds a wrong text. Missing keys and a wholly
 * empty table must give empty texts.
 */
#include "lang/resource_table.h"

#include <gtest/gtest.h>

namespace {

using vlk::BuiltinTexts;
using vlk::DialogText;
using vlk::MenuText;
using vlk::ResourceTable;
using vlk::StringText;

// Strings, dialogs and menus are separate number spaces: the same numbers
// appear in each with different texts.
constexpr StringText kStrings[] = {{131, "string 131"}, {7, "string 7"}};
// The pairs 1/2 and 2/1 both exist with different texts, so swapping dialog and control shows up
// as a wrong text.
constexpr DialogText kDialogs[] = {{1, 2, "dialog 1/2"}, {2, 1, "dialog 2/1"}, {131, 0, "caption"}};
// The entry with 131 stands before the one with 7, so lookups must not count on the tables being
// given in ascending order.
constexpr MenuText kMenus[] = {{131, 7, "menu 131/7"}, {7, 131, "menu 7/131"}};

class BuiltinOnly : public ::testing::Test {
protected:
    ResourceTable table{BuiltinTexts{kStrings, kDialogs, kMenus}};
};

TEST_F(BuiltinOnly, FindsEachTextByItsOwnKey)
{
    EXPECT_EQ(table.String(131), "string 131");
    EXPECT_EQ(table.String(7), "string 7");
    EXPECT_EQ(table.Dialog(1, 2), "dialog 1/2");
    EXPECT_EQ(table.Dialog(2, 1), "dialog 2/1");
    EXPECT_EQ(table.Dialog(131, 0), "caption");
    EXPECT_EQ(table.Menu(131, 7), "menu 131/7");
    EXPECT_EQ(table.Menu(7, 131), "menu 7/131");
}

TEST_F(BuiltinOnly, MissingTextsAreEmpty)
{
    struct Case {
        const char* what;
        std::string text;
    };
    // Most of these numbers occur somewhere in the tables, but not in this combination: 1 is a
    // dialog and also a control, yet there is no 1/1.
    const Case cases[] = {
        {"string of another number", table.String(8)},
        {"dialog with the control of another", table.Dialog(1, 1)},
        {"dialog number used as a control", table.Dialog(0, 131)},
        {"menu with swapped numbers", table.Menu(131, 131)},
        {"menu of an unknown menu", table.Menu(8, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.text, "");
    }
    // HasString is what tells a missing string apart, as String gives an empty text for it.
    EXPECT_TRUE(table.HasString(7));
    EXPECT_FALSE(table.HasString(8));
}

TEST(ResourceTableEmpty, AnEmptyTableAnswersEverythingWithEmptyTexts)
{
    const ResourceTable table{BuiltinTexts{}};
    EXPECT_EQ(table.String(1), "");
    EXPECT_EQ(table.Dialog(1, 0), "");
    EXPECT_EQ(table.Menu(1, 1), "");
    EXPECT_FALSE(table.HasString(1));
}

}  // namespace
