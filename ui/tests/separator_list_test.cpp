/*
 * Drives a list widget whose separator rows are marked by their text, and checks what the user
 * would see. Most tests build a list over a model, select a starting row, send synthetic keys or
 * clicks, and read back the selected row, the colours or the drawn pixels. A start that cannot be
 * selected ends the test, because the later checks would mean nothing. The model tests fill a row
 * model directly and use the list to ask about separators and column widths.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "testsupport/qt_test.h"
#include "ui/separator_list_ctrl.h"

namespace {

using vlk::CSeparatorListCtrl;
using vlk::CSeparatorListModel;

// A marker is exactly eight characters long. The separator test checks that seven and nine dashes
// count as ordinary text.
const QString kSingle = "--------";
const QString kDouble = "========";

// The list over a model built from column-0 texts (the markers make
// separators), either our row model or a plain Qt model that knows nothing
// of separators, so that the list's rules cannot lean on the model's flags.
struct ListUnderTest {
    // Both branches give two columns with "x" in column 1, so the same cases and cell indexes work
    // with either model. The model is made a child of the list because setModel takes no
    // ownership; the list deletes it.
    ListUnderTest(const std::vector<QString>& rows, bool plain_model)
    {
        if (plain_model) {
            auto* model = new QStandardItemModel(0, 2, &list);
            for (const QString& text : rows)
                model->appendRow({new QStandardItem(text), new QStandardItem("x")});
            list.setModel(model);
        } else {
            auto* model = new CSeparatorListModel(&list);
            model->InsertColumn(0, "Parameter");
            model->InsertColumn(1, "Wert");
            // InsertItem with -1 appends and returns the new row's index, which SetItemText then
            // uses for column 1.
            for (const QString& text : rows)
                model->SetItemText(model->InsertItem(-1, text), 1, "x");
            list.setModel(model);
        }
        // The width of 320 leaves empty space to the right of narrow columns, which the drawing
        // test samples at x = 250.
        list.resize(320, 400);
        list.show();
    }
    // Must stay declared before the list: members are initialised in declaration order, and a
    // QWidget needs an existing QApplication.
    QApplication& app = testsupport::QtApp();
    CSeparatorListCtrl list;
};

TEST(SeparatorList, KeysSkipSeparatorsInTheirDirectionFirst)
{
    struct Case {
        const char* what;
        std::vector<QString> rows;
        int start;
        Qt::Key key;
        int expected;
    };
    // A key that would land on a separator goes on in its own direction, and turns back or stays
    // put if no data row lies there. From row 3, Up passes rows 2 and 1 and lands on 0. End aims
    // at row 3, a separator with nothing below it, and falls back to 2. Up from row 1 with only a
    // separator above stays on 1.
    const Case cases[] = {
        {"down over a separator", {"A", kSingle, "B"}, 0, Qt::Key_Down, 2},
        {"up over a double rule", {"A", kDouble, "B"}, 2, Qt::Key_Up, 0},
        {"up over two separators", {"A", kSingle, kDouble, "B"}, 3, Qt::Key_Up, 0},
        {"end with a trailing separator", {"A", "B", "C", kSingle}, 0, Qt::Key_End, 2},
        {"page down onto a trailing separator", {"A", "B", kSingle}, 0, Qt::Key_PageDown, 1},
        {"home with a leading separator", {kSingle, "A", "B"}, 2, Qt::Key_Home, 1},
        {"up with only a separator above", {kSingle, "A", "B"}, 1, Qt::Key_Up, 1},
        {"down with only a separator below", {"A", "B", kDouble}, 1, Qt::Key_Down, 1},
    };
    for (bool plain_model : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (plain_model ? " (plain model)" : ""));
            ListUnderTest t(c.rows, plain_model);
            ASSERT_TRUE(t.list.SelectRow(c.start));
            QTest::keyClick(&t.list, c.key);
            EXPECT_EQ(t.list.SelectedRow(), c.expected);
            // Qt keeps the current index apart from the selection, and the next key starts from
            // the current index, so both must land on the same row.
            EXPECT_EQ(t.list.currentIndex().row(), c.expected);
        }
    }
}

TEST(SeparatorList, ASeparatorTakesNoClickAndNoSelection)
{
    for (bool plain_model : {false, true}) {
        ListUnderTest t({"A", kSingle, "B"}, plain_model);
        ASSERT_TRUE(t.list.SelectRow(0));
        // visualRect answers in viewport coordinates, which is why the clicks go to the viewport
        // and not to the list itself.
        const QRect separator = t.list.visualRect(t.list.model()->index(1, 0));
        QTest::mouseClick(t.list.viewport(), Qt::LeftButton, {}, separator.center());
        EXPECT_EQ(t.list.SelectedRow(), 0);
        EXPECT_FALSE(t.list.SelectRow(1));
        // Clicking column 1 of a data row still selects the row. It also shows that synthetic
        // clicks do arrive, so the unchanged selection above means something.
        QTest::mouseClick(t.list.viewport(), Qt::LeftButton, {},
                          t.list.visualRect(t.list.model()->index(2, 1)).center());
        EXPECT_EQ(t.list.SelectedRow(), 2);
    }
}

TEST(SeparatorList, MarkerKeysDoNotSearchButLettersDo)
{
    ListUnderTest t({"Alpha", kSingle, "Beta", kDouble, "Gamma"}, false);
    ASSERT_TRUE(t.list.SelectRow(0));
    // If these keys reached Qt's keyboard search, they would match the marker texts in rows 1 and
    // 3.
    QTest::keyClick(&t.list, Qt::Key_Minus);
    QTest::keyClick(&t.list, Qt::Key_Equal);
    EXPECT_EQ(t.list.SelectedRow(), 0);
    // The letter follows at once, so it also shows that the marker keys left nothing in the search
    // text: a search for "-=G" would find no row.
    QTest::keyClicks(&t.list, "G");
    EXPECT_EQ(t.list.SelectedRow(), 4);
}

// Locks are counted. Two locks and one unlock leave a depth of 1 with updates still off; the
// second unlock turns them on. A surplus unlock must leave the depth at 0: were it to fall to -1,
// the next lock would only bring it back to 0.
TEST(SeparatorList, RedrawStaysLockedUntilTheLastUnlock)
{
    ListUnderTest t({"A"}, false);
    t.list.LockRedraw();
    t.list.LockRedraw();
    t.list.UnlockRedraw();
    EXPECT_FALSE(t.list.updatesEnabled());
    EXPECT_EQ(t.list.RedrawLockDepth(), 1);
    t.list.UnlockRedraw();
    EXPECT_TRUE(t.list.updatesEnabled());
    t.list.UnlockRedraw();
    EXPECT_EQ(t.list.RedrawLockDepth(), 0);
    t.list.LockRedraw();
    EXPECT_FALSE(t.list.updatesEnabled());
}

TEST(SeparatorListModel, DeletingAllItemsKeepsTheColumnsAndTheirWidths)
{
    testsupport::QtApp();
    CSeparatorListCtrl list;
    CSeparatorListModel model;
    model.InsertColumn(0, "Parameter");
    model.InsertColumn(1, "Wert", Qt::AlignRight);
    list.setModel(&model);
    // The width is kept by the view's header, not by the model, so it is lost if clearing the rows
    // also removes the columns.
    list.setColumnWidth(1, 77);
    const int row = model.InsertItem(-1, "Erde");
    model.SetRowTextColour(row, Qt::red);
    model.SetRowBackgroundColour(row, Qt::yellow);
    model.InsertSeparator(-1, 0);

    model.DeleteAllItems();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Wert");
    EXPECT_EQ(list.columnWidth(1), 77);
    // The new row takes index 0 again, the index of the deleted coloured row. It must start as
    // black on white and not inherit red on yellow.
    EXPECT_EQ(model.InsertItem(-1, "Neu"), 0);
    EXPECT_EQ(model.RowTextColour(0), QColor(0, 0, 0));
    EXPECT_EQ(model.RowBackgroundColour(0), QColor(255, 255, 255));
    // The alignment value can carry vertical flags too, so the mask keeps just the horizontal part
    // for the comparison.
    EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
}

// Kind 0 is the single rule and kind 1 the double one; another kind gives -1 and adds no row.
// Inserting at 0 pushes "A" down to row 1, so the appended double rule becomes row 2 and, after
// the refused kind 2, the next item becomes row 3.
TEST(SeparatorListModel, InsertsSeparatorsOfTwoKindsAndNothingElse)
{
    testsupport::QtApp();
    CSeparatorListCtrl list;
    CSeparatorListModel model;
    model.InsertColumn(0, "Parameter");
    list.setModel(&model);
    model.InsertItem(-1, "A");
    EXPECT_EQ(model.InsertSeparator(0, 0), 0);
    EXPECT_EQ(model.InsertSeparator(-1, 1), 2);
    EXPECT_EQ(model.InsertSeparator(-1, 2), -1);
    EXPECT_EQ(model.InsertItem(-1, kDouble), 3);  // a data row with a marker text is one too
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.Text(0, 0), kSingle);
    EXPECT_EQ(model.Text(2, 0), kDouble);
    const std::vector<bool> separators = {true, false, true, true};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(list.IsSeparator(row), separators[static_cast<std::size_t>(row)]) << row;
    EXPECT_FALSE(vlk::IsSeparatorText("-------"));
    EXPECT_FALSE(vlk::IsSeparatorText("---------"));
}

TEST(SeparatorList, ColourModesChooseBetweenWindowAndRowColours)
{
    ListUnderTest t({"A"}, false);
    // The cast holds because the list was built with plain_model false, which makes its model a
    // CSeparatorListModel.
    auto& model = static_cast<CSeparatorListModel&>(*t.list.model());
    model.SetRowTextColour(0, QColor(115, 115, 115));
    model.SetRowBackgroundColour(0, QColor(193, 193, 193));
    // Taken from the list's own palette, so the expected values follow whatever style the test
    // runs under.
    const QColor window_text = t.list.palette().color(QPalette::Text);
    const QColor window = t.list.palette().color(QPalette::Base);
    struct Case {
        vlk::ColourMode mode;
        QColor text;
        QColor background;
    };
    const Case cases[] = {
        {vlk::ColourMode::Window, window_text, window},
        {vlk::ColourMode::RowText, QColor(115, 115, 115), window},
        {vlk::ColourMode::RowBackground, window_text, QColor(193, 193, 193)},
        {vlk::ColourMode::RowBoth, QColor(115, 115, 115), QColor(193, 193, 193)},
    };
    for (const Case& c : cases) {
        t.list.SetColourMode(c.mode);
        for (int column : {0, 1}) {
            // Packs mode and column into one number for the failure message: a mode with value 2
            // in column 1 reads 21.
            SCOPED_TRACE(static_cast<int>(c.mode) * 10 + column);
            EXPECT_EQ(t.list.CellText(model.index(0, column)), c.text);
            EXPECT_EQ(t.list.CellBackground(model.index(0, column)), c.background);
        }
    }
}

TEST(SeparatorList, HighlightModesSetTheExtentAndIgnoreUnknownModes)
{
    ListUnderTest t({"A", "B"}, false);
    // Without this the list would need the keyboard focus to highlight anything, as the last check
    // of this test shows.
    t.list.SetShowSelectionAlways(true);
    ASSERT_TRUE(t.list.SelectRow(1));
    const QModelIndex label = t.list.model()->index(1, 0);
    const QModelIndex value = t.list.model()->index(1, 1);
    // The return value is the mode in force before the call. The unknown mode 3 changes nothing,
    // so the next call, which does switch to mode 0, returns 1 as well.
    EXPECT_EQ(t.list.SetHighlightMode(3), 1);
    EXPECT_EQ(t.list.highlight_mode(), vlk::HighlightMode::AllColumns);
    EXPECT_TRUE(t.list.IsHighlighted(label));
    EXPECT_TRUE(t.list.IsHighlighted(value));
    EXPECT_EQ(t.list.SetHighlightMode(0), 1);
    EXPECT_TRUE(t.list.IsHighlighted(label));
    EXPECT_FALSE(t.list.IsHighlighted(value));
    EXPECT_FALSE(t.list.IsHighlighted(t.list.model()->index(0, 0)));
    t.list.SetShowSelectionAlways(false);
    EXPECT_FALSE(t.list.IsHighlighted(label));  // no focus offscreen
}

// What the list draws: rules of separator rows, the grey grid and the row
// highlight reaching the right edge in highlight mode 2.
TEST(SeparatorList, DrawsRulesGridAndFullRowHighlight)
{
    ListUnderTest t({"A", kSingle, "B", kDouble, "C"}, false);
    // Columns of 100 and 80 pixels cover x = 0 to 99 and 100 to 179. Their last pixels, 99 and
    // 179, carry the vertical grid, and x = 250 lies beyond both.
    t.list.setColumnWidth(0, 100);
    t.list.setColumnWidth(1, 80);
    t.list.SetGridLines(true, true);
    t.list.SetShowSelectionAlways(true);
    t.list.SetHighlightMode(2);
    ASSERT_TRUE(t.list.SelectRow(2));
    // Image pixels match visualRect's coordinates as long as the device pixel ratio is 1.
    const QImage image = t.list.viewport()->grab().toImage();
    const QColor grey(192, 192, 192);
    auto at = [&](int x, int y) { return image.pixelColor(x, y); };
    auto middle = [&](int row) {
        const QRect r = t.list.visualRect(t.list.model()->index(row, 0));
        return r.top() + r.height() / 2;
    };

    const int single = middle(1);
    EXPECT_EQ(at(50, single), grey);
    EXPECT_EQ(at(50, single + 1), QColor(Qt::black));
    EXPECT_EQ(at(250, single + 1), QColor(Qt::black));  // across the empty area too
    // The double rule is two grey and black pairs around the middle, at -2 and -1 and at +1 and
    // +2, whereas the single rule starts on the middle itself.
    const int twice = middle(3);
    EXPECT_EQ(at(50, twice - 2), grey);
    EXPECT_EQ(at(50, twice - 1), QColor(Qt::black));
    EXPECT_EQ(at(50, twice + 1), grey);
    EXPECT_EQ(at(50, twice + 2), QColor(Qt::black));

    const QRect first_cell = t.list.visualRect(t.list.model()->index(0, 0));
    EXPECT_EQ(at(99, first_cell.center().y()), grey);   // vertical grid at the column's right edge
    EXPECT_EQ(at(179, first_cell.center().y()), grey);
    EXPECT_EQ(at(50, first_cell.bottom()), grey);       // horizontal grid under the row
    const QRect selected = t.list.visualRect(t.list.model()->index(2, 0));
    // The Active colour group is expected although the list has no focus here, so the highlight
    // must not fade to the inactive colour.
    const QColor highlight = t.list.palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(at(250, selected.center().y()), highlight);
}

TEST(SeparatorList, RowHeightFollowsTheFontAndIcons)
{
    ListUnderTest t({"A", "B"}, false);
    // A lambda, so that each call measures the font set at that moment. A font may report negative
    // leading, which must not shrink the row.
    auto expected = [&] {
        const QFontMetrics metrics(t.list.font());
        return metrics.height() + std::max(0, metrics.leading()) + 1;
    };
    EXPECT_EQ(t.list.rowHeight(1), expected());
    QFont big = t.list.font();
    big.setPixelSize(30);
    t.list.setFont(big);
    EXPECT_EQ(t.list.rowHeight(1), expected());
    QFont tiny = t.list.font();
    tiny.setPixelSize(6);
    t.list.setFont(tiny);
    // The icon can decide the height only if the text needs less than its 16 + 1 pixels; with a
    // taller font the next check would prove nothing.
    ASSERT_LT(expected(), 17);
    t.list.setIconSize(QSize(16, 16));
    EXPECT_EQ(t.list.rowHeight(1), 17);
}

}  // namespace
