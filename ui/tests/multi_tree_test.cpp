/*
 * Drives CMultiTree with simulated mouse and keyboard input and checks which items are marked and
 * where the caret stands. The Tree fixture fills a small model, shows the view and turns item
 * texts into click points; Marked and Caret turn the outcome into short strings to compare. Mark
 * and caret are separate states, and a third one, the anchor where a Shift range starts, shows
 * itself through the ranges that result. Table-driven tests build a new Tree for each case, so
 * that no state carries over.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "testsupport/qt_test.h"
#include "ui/multi_tree.h"

namespace {

using vlk::CMultiTree;

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

// Where a press lands on an item's row.
enum class Spot { Label, Button, RightOfLabel };

// The tree shown offscreen, in visible order
//   A (expanded): A1, A2
//   B (collapsed): B1
//   C, D, E
// or, with rows > 0, that many top-level rows "R0", "R1", ...
class Tree {
public:
    explicit Tree(int rows = 0) : view("Parametersätze")
    {
        if (rows == 0) {
            AddRow("A", {"A1", "A2"});
            AddRow("B", {"B1"});
            for (const char* text : {"C", "D", "E"})
                AddRow(text, {});
        }
        // Does nothing for the default of 0 rows, just as the block above is skipped for any other
        // number.
        for (int row = 0; row < rows; ++row)
            AddRow("R" + QString::number(row), {});
        view.setModel(&model);
        view.header()->hide();
        // With numbered rows there is no "A"; Item then gives an invalid index and expand does
        // nothing.
        view.expand(Item("A"));
        // The low height is for the scrolling test, whose 40 rows must not fit.
        view.resize(300, rows == 0 ? 400 : 120);
        view.show();
    }

    QModelIndex Item(const QString& text) const
    {
        // Searches children too, also those in closed branches. The fixture's texts are unique, so
        // the first hit is the item; an empty or unknown text gives an invalid index, which the
        // MarkRange cases use as a missing end.
        const QList<QStandardItem*> found = model.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.front()->index();
    }

    // The item must be visible, because visualRect is empty for one in a closed branch.
    QPoint At(const QString& text, Spot spot = Spot::Label)
    {
        const QRect rect = view.visualRect(Item(text));
        switch (spot) {
        case Spot::Label:
            return {rect.left() + 4, rect.center().y()};
        case Spot::Button:
            // The item's rectangle starts after the indentation, so half a step to its left hits
            // the expand button.
            return {rect.left() - view.indentation() / 2, rect.center().y()};
        case Spot::RightOfLabel:
            break;
        }
        // Ten pixels from the right edge is beyond the fixture's short labels but still at the
        // height of the row.
        return {view.viewport()->width() - 10, rect.center().y()};
    }

    void Click(const QString& text, Qt::KeyboardModifiers modifiers = kNone, Qt::MouseButton button = Qt::LeftButton,
               Spot spot = Spot::Label)
    {
        // Mouse events go to the viewport, which is where a scroll area receives them; Key sends
        // to the view itself.
        QTest::mouseClick(view.viewport(), button, modifiers, At(text, spot));
    }
    void Press(const QPoint& point, Qt::KeyboardModifiers modifiers = kNone)
    {
        QTest::mousePress(view.viewport(), Qt::LeftButton, modifiers, point);
    }
    void Move(const QPoint& point) { QTest::mouseMove(view.viewport(), point); }
    void Release(const QPoint& point, Qt::KeyboardModifiers modifiers = kNone)
    {
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, modifiers, point);
    }
    // What a widget gets from a double-click: press, release, double-click, release.
    void DoubleClick(const QPoint& point)
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, kNone, point);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, kNone, point);
        Release(point);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = kNone) { QTest::keyClick(&view, key, modifiers); }

    // The marked items' texts in visible order, "A A1 C".
    std::string Marked() const
    {
        std::string texts;
        for (const QModelIndex& item : view.GetMarkedList())
            texts += (texts.empty() ? "" : " ") + item.data().toString().toStdString();
        return texts;
    }
    // Without a caret the index is invalid and the text comes out empty.
    std::string Caret() const { return view.CaretItem().data().toString().toStdString(); }

    // Declared before the view, because members are built in this order and a widget needs an
    // existing QApplication.
    QApplication& app = testsupport::QtApp();
    QStandardItemModel model;
    CMultiTree view;

private:
    void AddRow(const QString& text, std::initializer_list<const char*> children)
    {
        auto* item = new QStandardItem(text);
        // The parent item takes ownership of its children, and the model that of the row.
        for (const char* child : children)
            item->appendRow(new QStandardItem(child));
        model.appendRow(item);
    }
};

// One click of a table case. Fields left out mean a plain left click on the label.
struct Click {
    const char* item;
    Qt::KeyboardModifiers modifiers = kNone;
    Qt::MouseButton button = Qt::LeftButton;
    Spot spot = Spot::Label;
};

TEST(MultiTree, ClicksMarkByTheirButtonsAndModifiers)
{
    const Qt::MouseButton kRight = Qt::RightButton;
    struct Case {
        const char* what;
        std::vector<Click> clicks;
        std::string marked;
        std::string caret;
    };
    // A Shift range follows the visible order: from A2 to D it marks A2, B, C and D but not B1,
    // whose branch is closed. The anchor can differ from the marks: a right Ctrl click on C leaves
    // A marked, yet a following Shift click on E marks C, D and E. Once the anchor is hidden by
    // closing its branch, a Shift click marks its target alone.
    const Case cases[] = {
        {"a plain click marks the item alone", {{"A"}, {"C", kCtrl}, {"D"}}, "D", "D"},
        {"Ctrl toggles one item on", {{"A"}, {"C", kCtrl}}, "A C", "C"},
        {"Ctrl toggles one item off and keeps the caret on it", {{"A"}, {"C", kCtrl}, {"A", kCtrl}}, "C", "A"},
        {"Shift marks the range in visible order, past a closed branch", {{"A2"}, {"D", kShift}}, "A2 B C D", "D"},
        {"Shift works upwards", {{"D"}, {"A1", kShift}}, "A1 A2 B C D", "A1"},
        {"Shift keeps the anchor", {{"A"}, {"C", kShift}, {"A1", kShift}}, "A A1", "A1"},
        {"Ctrl+Shift adds the range from the caret", {{"A1"}, {"C", kCtrl}, {"E", kCtrl | kShift}}, "A1 C D E", "E"},
        {"Shift without anchor or caret marks only the item", {{"C", kShift}}, "C", "C"},
        {"right click on an unmarked item marks it alone", {{"A"}, {"C", kCtrl}, {"D", kNone, kRight}}, "D", "D"},
        {"right click on a marked item keeps the marks", {{"A"}, {"C", kCtrl}, {"A", kNone, kRight}}, "A C", "A"},
        {"right Ctrl click sets the anchor only", {{"A"}, {"C", kCtrl, kRight}}, "A", "A"},
        {"the anchor of a right Ctrl click starts a Shift range", {{"A"}, {"C", kCtrl, kRight}, {"E", kShift}},
         "C D E", "E"},
        {"right Shift click does nothing", {{"A"}, {"D", kShift, kRight}}, "A", "A"},
        {"an anchor in a closed branch leaves only the item",
         {{"B", kNone, Qt::LeftButton, Spot::Button}, {"B1", kCtrl, kRight}, {"B", kNone, Qt::LeftButton, Spot::Button},
          {"D", kShift}},
         "D", "D"},
        {"the expand button neither marks nor moves the caret", {{"C"}, {"A", kNone, Qt::LeftButton, Spot::Button}},
         "C", "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree;
        for (const Click& click : c.clicks)
            tree.Click(click.item, click.modifiers, click.button, click.spot);
        EXPECT_EQ(tree.Marked(), c.marked);
        EXPECT_EQ(tree.Caret(), c.caret);
    }
}

// The keyboard's menu request reaches the owner, which the mouse's right
// click does through RightClick.
TEST(MultiTree, TheMenuKeyIsToldAndTheMouseMenuIsNot)
{
    Tree tree;
    QSignalSpy menu_key(&tree.view, &CMultiTree::MenuKey);
    QContextMenuEvent mouse(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(1, 1));
    // sendEvent delivers at once, so the count can be read without running the event loop.
    QCoreApplication::sendEvent(tree.view.viewport(), &mouse);
    EXPECT_EQ(menu_key.count(), 0);
    QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(1, 1), QPoint(1, 1));
    QCoreApplication::sendEvent(tree.view.viewport(), &keyboard);
    EXPECT_EQ(menu_key.count(), 1);
    tree.Click("C");
    // Shift+F10 is a menu request as well and leaves the marks alone; with Ctrl added, below, it
    // is not.
    tree.Key(Qt::Key_F10, kShift);
    EXPECT_EQ(menu_key.count(), 2);
    EXPECT_EQ(tree.Marked(), "C");
    tree.Key(Qt::Key_F10, kCtrl | kShift);
    EXPECT_EQ(menu_key.count(), 2);
}

TEST(MultiTree, APlainPressOnAMarkedItemUnmarksTheOthersOnlyAtTheRelease)
{
    Tree tree;
    tree.Click("A");
    tree.Click("C", kCtrl);
    tree.Click("D", kCtrl);
    // Created after the three clicks that set up the marks, so it counts the last click alone.
    QSignalSpy clicks(&tree.view, &CMultiTree::LeftClick);

    // The press moves the caret to C but leaves A and D marked, as it may still become a drag. The
    // release without a move settles that it was a click and reduces the marks to C.
    tree.Press(tree.At("C"));
    EXPECT_EQ(tree.Marked(), "A C D");
    EXPECT_EQ(tree.Caret(), "C");
    tree.Release(tree.At("C"));
    EXPECT_EQ(tree.Marked(), "C");
    EXPECT_EQ(clicks.count(), 1);
}

TEST(MultiTree, CtrlClickTogglesAtTheRelease)
{
    Tree tree;
    tree.Click("A");
    // Unlike a plain press, a Ctrl press leaves even the caret where it was; mark and caret both
    // change at the release.
    tree.Press(tree.At("C"), kCtrl);
    EXPECT_EQ(tree.Marked(), "A");
    EXPECT_EQ(tree.Caret(), "A");
    tree.Release(tree.At("C"), kCtrl);
    EXPECT_EQ(tree.Marked(), "A C");
    EXPECT_EQ(tree.Caret(), "C");
}

TEST(MultiTree, DraggingFromAnItemBeginsADragWithThePressPoint)
{
    Tree tree;
    tree.Click("A");
    QSignalSpy drags(&tree.view, &CMultiTree::BeginDrag);
    QSignalSpy clicks(&tree.view, &CMultiTree::LeftClick);
    const QPoint start = tree.At("C");

    tree.Press(start);
    // Twice the drag distance is surely past the limit up to which a press still counts as a
    // click.
    tree.Move(start + QPoint(0, 2 * QApplication::startDragDistance()));
    tree.Release(tree.At("E"));
    ASSERT_EQ(drags.count(), 1);
    // The signal names the item and the point of the press, not where the mouse was when the drag
    // began or was released. C was unmarked, so the press marked it alone and A lost its mark.
    EXPECT_EQ(drags[0][0].toModelIndex(), tree.Item("C"));
    EXPECT_EQ(drags[0][1].value<Qt::MouseButton>(), Qt::LeftButton);
    EXPECT_EQ(drags[0][2].toPoint(), start);
    EXPECT_EQ(tree.Marked(), "C");
    EXPECT_EQ(tree.Caret(), "C");
    EXPECT_EQ(clicks.count(), 0);
}

TEST(MultiTree, TheRectangleMarksTheRowsItTouches)
{
    Tree tree;
    QSignalSpy clicks(&tree.view, &CMultiTree::LeftClick);
    tree.Click("A2");
    // A press beside the label starts a rectangle instead of marking the row. The moves below also
    // go 30 pixels to the left, so that the rectangle has a width as well as a height.
    tree.Press(tree.At("B", Spot::RightOfLabel));
    tree.Move(tree.At("C", Spot::RightOfLabel) - QPoint(30, 0));
    tree.Move(tree.At("D", Spot::RightOfLabel) - QPoint(30, 0));
    EXPECT_EQ(tree.Marked(), "B C D");
    // Moving back shrinks the rectangle, and D, which it no longer touches, loses its mark again.
    tree.Move(tree.At("C", Spot::RightOfLabel) - QPoint(30, 0));
    EXPECT_EQ(tree.Marked(), "B C");
    tree.Release(tree.At("C", Spot::RightOfLabel));
    EXPECT_EQ(tree.Marked(), "B C");
    // The rectangle takes the mark from A2 but not the caret.
    EXPECT_EQ(tree.Caret(), "A2");
    // One click comes from marking A2 and one from the rectangle.
    EXPECT_EQ(clicks.count(), 2);
}

TEST(MultiTree, WithCtrlTheRectangleFlipsMarkedRowsWhileItCrossesThem)
{
    Tree tree;
    tree.Click("A2");
    tree.Click("C", kCtrl);
    const QPoint end = tree.At("D", Spot::RightOfLabel) - QPoint(30, 0);

    tree.Press(tree.At("B", Spot::RightOfLabel), kCtrl);
    tree.Move(end);
    // From A2 and C marked, crossing B, C and D turns B on, C off and D on.
    EXPECT_EQ(tree.Marked(), "A2 B D");
    tree.Move(tree.At("B", Spot::RightOfLabel) - QPoint(30, 0));
    // Rows the rectangle leaves return to their former state, so C is marked again and D is not.
    EXPECT_EQ(tree.Marked(), "A2 B C");
    tree.Release(tree.At("B", Spot::RightOfLabel), kCtrl);
    EXPECT_EQ(tree.Marked(), "A2 B C");
}

TEST(MultiTree, WithShiftTheRectangleTakesOverTheMarkedRowsItCrosses)
{
    Tree tree;
    tree.Click("A2");
    tree.Click("C", kCtrl);

    tree.Press(tree.At("B", Spot::RightOfLabel), kShift);
    tree.Move(tree.At("D", Spot::RightOfLabel) - QPoint(30, 0));
    // With Shift the marks outside stay and C, already marked, is not flipped off as it would be
    // with Ctrl.
    EXPECT_EQ(tree.Marked(), "A2 B C D");
    tree.Move(tree.At("B", Spot::RightOfLabel) - QPoint(30, 0));
    // C had a mark before the rectangle but loses it when the rectangle withdraws, whereas with
    // Ctrl it would get it back.
    EXPECT_EQ(tree.Marked(), "A2 B");
}

TEST(MultiTree, AClickOnEmptySpaceUnmarksEverything)
{
    Tree tree;
    tree.Click("A");
    tree.Click("C", kCtrl);
    QSignalSpy clicks(&tree.view, &CMultiTree::LeftClick);
    // The empty space beside a label counts as no item, although it lies at the height of a row.
    tree.Click("C", kNone, Qt::LeftButton, Spot::RightOfLabel);
    EXPECT_EQ(tree.Marked(), "");
    EXPECT_EQ(clicks.count(), 1);
    tree.Click("A");
    // With Ctrl the same click leaves the marks as they are.
    tree.Click("C", kCtrl, Qt::LeftButton, Spot::RightOfLabel);
    EXPECT_EQ(tree.Marked(), "A");
}

TEST(MultiTree, EscapeDuringTheRectangleUnmarksEveryItemAndEndsIt)
{
    Tree tree;
    tree.Click("A");
    // Ctrl keeps A marked at the start, so that the test can see Escape remove an older mark too.
    tree.Press(tree.At("B", Spot::RightOfLabel), kCtrl);
    tree.Move(tree.At("D", Spot::RightOfLabel) - QPoint(30, 0));
    EXPECT_EQ(tree.Marked(), "A B C D");

    tree.Key(Qt::Key_Escape);
    EXPECT_EQ(tree.Marked(), "");
    // The button is still down here. If Escape had just cleared the marks and left the rectangle
    // active, this move would mark rows again.
    tree.Move(tree.At("E", Spot::RightOfLabel) - QPoint(30, 0));
    tree.Release(tree.At("E", Spot::RightOfLabel));
    EXPECT_EQ(tree.Marked(), "");
}

TEST(MultiTree, TheRectangleScrollsWhileTheMouseIsBelowTheTree)
{
    Tree tree(40);
    QScrollBar* bar = tree.view.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    tree.Press(tree.At("R0", Spot::RightOfLabel));
    // The mouse stays 20 pixels below the viewport and no further move is sent, so the scrolling
    // awaited below must go on by itself.
    tree.Move(QPoint(100, tree.view.viewport()->height() + 20));

    const int first = bar->value();
    // The time is an upper bound; the wait ends as soon as the bar has advanced by three.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() >= first + 3; }, 20000));
    tree.Release(QPoint(100, tree.view.viewport()->height() + 20));
    // The row just above the lower edge came into view through scrolling and must have been marked
    // on the way.
    const QModelIndex bottom = tree.view.indexAt(QPoint(10, tree.view.viewport()->height() - 2));
    EXPECT_TRUE(tree.view.IsMarked(bottom)) << bottom.data().toString().toStdString();
    const QModelIndexList marked = tree.view.GetMarkedList();
    ASSERT_FALSE(marked.isEmpty());
    EXPECT_EQ(marked.front(), tree.Item("R0"));
    // Shows that there is no gap: if R0 to R9 are marked, the list has 10 entries and the last one
    // is row 9.
    EXPECT_EQ(marked.back().row(), marked.size() - 1);
}

TEST(MultiTree, CollapsingUnmarksTheDescendantsAndMovesOrDropsTheCaret)
{
    struct Case {
        const char* what;
        bool parent_marked;
        std::string marked;
        std::string caret;
    };
    const Case cases[] = {
        {"parent unmarked: no caret", false, "C", ""},
        {"parent marked: the caret goes to it", true, "A C", "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree;
        if (c.parent_marked)
            tree.Click("A");
        tree.Click("C", kCtrl);
        tree.Click("A1", kCtrl);
        // The caret now stands on A2, which the collapse below hides. It passes to A if A is
        // marked and is dropped otherwise.
        tree.Click("A2", kCtrl);
        tree.Click("A", kNone, Qt::LeftButton, Spot::Button);
        EXPECT_FALSE(tree.view.isExpanded(tree.Item("A")));
        EXPECT_EQ(tree.Marked(), c.marked);
        EXPECT_EQ(tree.Caret(), c.caret);
        // The selection model is asked as well, so that a descendant still selected inside the
        // closed branch would be noticed: A and C make 2 rows, C alone makes 1.
        EXPECT_EQ(tree.view.selectionModel()->selectedRows().size(), c.parent_marked ? 2 : 1);
    }
}

TEST(MultiTree, ArrowKeysMoveTheCaretAndMarkByTheirModifiers)
{
    struct Press {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    struct Case {
        const char* what;
        const char* start;
        std::vector<Press> keys;
        std::string marked;
        std::string caret;
    };
    // A Shift range starts at the anchor or, after moves that do not mark, at the caret before
    // them. From A, Ctrl+Down moves the caret to A1 and Shift+Down then marks A, A1 and A2. From
    // D, Home moves the caret to A, and Shift+Down puts it on A1 and marks from there to D. A
    // plain arrow drops the anchor: after A and A1, Down marks A2 alone and the next Shift+Down
    // gives A2 and B.
    const Case cases[] = {
        {"Shift+Down three times marks four items", "A",
         {{Qt::Key_Down, kShift}, {Qt::Key_Down, kShift}, {Qt::Key_Down, kShift}}, "A A1 A2 B", "B"},
        {"Shift+Up passes the anchor", "A2", {{Qt::Key_Down, kShift}, {Qt::Key_Up, kShift}, {Qt::Key_Up, kShift}},
         "A1 A2", "A1"},
        {"Ctrl+Down moves the caret without marking", "A", {{Qt::Key_Down, kCtrl}, {Qt::Key_Down, kCtrl}}, "A", "A2"},
        {"Shift after Ctrl ranges from the first caret", "A", {{Qt::Key_Down, kCtrl}, {Qt::Key_Down, kShift}},
         "A A1 A2",
         "A2"},
        {"a plain arrow marks the new caret alone and forgets the anchor", "A",
         {{Qt::Key_Down, kShift}, {Qt::Key_Down, kNone}, {Qt::Key_Down, kShift}}, "A2 B", "B"},
        {"Down on the last item keeps it marked alone", "D", {{Qt::Key_Down, kShift}, {Qt::Key_Down, kNone}}, "E",
         "E"},
        {"Shift+End moves the caret and leaves the marks", "C", {{Qt::Key_End, kShift}}, "C", "E"},
        {"a plain Home keeps a marked range", "C", {{Qt::Key_Down, kShift}, {Qt::Key_Home, kNone}}, "C D", "A"},
        {"PageDown and PageUp move the caret only", "B",
         {{Qt::Key_PageDown, kNone}, {Qt::Key_PageUp, kShift}}, "B", "A"},
        {"Left on a child goes to its parent, the child stays marked", "A2", {{Qt::Key_Left, kNone}}, "A2", "A"},
        {"Shift+Down after Home ranges from the first caret, as after Ctrl", "D",
         {{Qt::Key_Home, kNone}, {Qt::Key_Down, kShift}}, "A1 A2 B C D", "A1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree;
        tree.Click(c.start);
        for (const Press& press : c.keys)
            tree.Key(press.key, press.modifiers);
        EXPECT_EQ(tree.Marked(), c.marked);
        EXPECT_EQ(tree.Caret(), c.caret);
    }
}

TEST(MultiTree, KeysWithoutACaretStartAtTheFirstItem)
{
    Tree tree;
    // The first key lands on A itself instead of stepping past it to A1.
    tree.Key(Qt::Key_Down, kShift);
    EXPECT_EQ(tree.Marked(), "A");
    EXPECT_EQ(tree.Caret(), "A");
}

TEST(MultiTree, EveryMarkChangeIsAnnouncedAndCanBeVetoed)
{
    Tree tree;
    std::vector<std::string> changes;
    // MarkChanging comes before the change and lets the handler refuse it through the pointer.
    // Marking C is refused here; unmarking is allowed throughout.
    QObject::connect(&tree.view, &CMultiTree::MarkChanging, [](const QModelIndex& item, bool marked, bool* veto) {
        *veto = marked && item.data().toString() == "C";
    });
    QObject::connect(&tree.view, &CMultiTree::MarkChanged, [&](const QModelIndex& item, bool marked) {
        changes.push_back((marked ? "+" : "-") + item.data().toString().toStdString());
    });

    tree.Click("A");
    // The range from A to D passes over C, whose refusal does not stop the items after it.
    tree.Click("D", kShift);
    EXPECT_EQ(tree.Marked(), "A A1 A2 B D");
    tree.Click("E");
    // Unmarking is announced in visible order and before the new mark. The refused C does not
    // appear, because MarkChanged reports changes that took place.
    EXPECT_EQ(changes,
              (std::vector<std::string>{"+A", "+A1", "+A2", "+B", "+D", "-A", "-A1", "-A2", "-B", "-D", "+E"}));

    // The result is false because the mark was refused, yet the caret asked for in the same call
    // still moves to C.
    EXPECT_FALSE(tree.view.SetItemState(tree.Item("C"), CMultiTree::kMarked | CMultiTree::kCaret,
                                        CMultiTree::kMarked | CMultiTree::kCaret));
    EXPECT_EQ(tree.Caret(), "C");
    // Marking everything asks for permission too, so C stays unmarked.
    tree.view.MarkAll(true);
    EXPECT_EQ(tree.Marked(), "A A1 A2 B D E");
}

TEST(MultiTree, TheCaretAndTheMarkAreSeparateStates)
{
    Tree tree;
    const unsigned kAll = CMultiTree::kCaret | CMultiTree::kMarked | CMultiTree::kExpanded;
    const QModelIndex a = tree.Item("A");
    const QModelIndex c = tree.Item("C");
    tree.Click("C");

    // The second argument holds the wanted bits and the third the bits to change. With kCaret
    // alone in the mask, the mark on C survives and A is not marked.
    EXPECT_TRUE(tree.view.SetItemState(a, CMultiTree::kCaret, CMultiTree::kCaret));
    EXPECT_EQ(tree.view.GetItemState(a, kAll), CMultiTree::kCaret | CMultiTree::kExpanded);
    EXPECT_EQ(tree.view.GetItemState(c, kAll), CMultiTree::kMarked);
    EXPECT_EQ(tree.view.GetItemState(a, CMultiTree::kMarked), 0u);

    // kCaret is in the mask but not in the state, so the caret is taken away while the mark is
    // set. kExpanded is not in the mask and stays.
    EXPECT_TRUE(tree.view.SetItemState(a, CMultiTree::kMarked, CMultiTree::kMarked | CMultiTree::kCaret));
    EXPECT_EQ(tree.view.GetItemState(a, kAll), CMultiTree::kMarked | CMultiTree::kExpanded);
    EXPECT_EQ(tree.Caret(), "");

    EXPECT_TRUE(tree.view.SetItemState(a, 0, CMultiTree::kExpanded));
    EXPECT_FALSE(tree.view.isExpanded(a));
    // An invalid index changes nothing and is reported as false.
    EXPECT_FALSE(tree.view.SetItemState({}, CMultiTree::kMarked, CMultiTree::kMarked));
}

TEST(MultiTree, MarkedItemsAreWalkedInVisibleOrder)
{
    Tree tree;
    // Marked in mixed order, so that the visible order found below cannot come from the order of
    // marking.
    for (const char* text : {"E", "A2", "A", "C"})
        tree.view.SetItemState(tree.Item(text), CMultiTree::kMarked, CMultiTree::kMarked);
    EXPECT_EQ(tree.Marked(), "A A2 C E");
    EXPECT_EQ(tree.view.GetFirstMarked(), tree.Item("A"));
    EXPECT_EQ(tree.view.GetNextMarked(tree.Item("A")), tree.Item("A2"));
    // The starting item need not be marked itself: A1 is not, and the search goes on to A2.
    EXPECT_EQ(tree.view.GetNextMarked(tree.Item("A1")), tree.Item("A2"));
    // After the last marked item the result is an invalid index, which ends a walk.
    EXPECT_EQ(tree.view.GetNextMarked(tree.Item("E")), QModelIndex());

    tree.view.MarkAllExcept(true, tree.Item("B"));
    EXPECT_EQ(tree.Marked(), "A A1 A2 C D E");
    tree.view.MarkAll(false);
    EXPECT_EQ(tree.view.GetFirstMarked(), QModelIndex());
}

TEST(MultiTree, MarkRangeWalksTheVisibleItems)
{
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        bool unmark_outside;
        std::string marked;
    };
    // A and E are marked beforehand. From A2 to C with the outside kept, this gives A, A2, B, C
    // and E; from C up to A2 with the outside unmarked, A2, B and C remain. An end that is missing
    // or hidden in a closed branch leaves the other end as a range of one, and with neither end
    // just the unmarking takes place.
    const Case cases[] = {
        {"downwards, keeping the outside", "A2", "C", false, "A A2 B C E"},
        {"upwards, unmarking the outside", "C", "A2", true, "A2 B C"},
        {"one item", "D", "D", true, "D"},
        {"no start: only the end", "", "D", true, "D"},
        {"an end in a closed branch: only the other", "B1", "C", false, "A C E"},
        {"no ends at all", "", "", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree;
        tree.view.SetItemState(tree.Item("A"), CMultiTree::kMarked, CMultiTree::kMarked);
        tree.view.SetItemState(tree.Item("E"), CMultiTree::kMarked, CMultiTree::kMarked);
        tree.view.MarkRange(tree.Item(c.from), tree.Item(c.to), c.unmark_outside);
        EXPECT_EQ(tree.Marked(), c.marked);
    }
}

TEST(MultiTree, ADoubleClickAnnouncesTheItemAndOpensIt)
{
    Tree tree;
    QSignalSpy doubles(&tree.view, &QAbstractItemView::doubleClicked);
    tree.DoubleClick(tree.At("B"));
    ASSERT_EQ(doubles.count(), 1);
    EXPECT_EQ(doubles[0][0].toModelIndex(), tree.Item("B"));
    EXPECT_TRUE(tree.view.isExpanded(tree.Item("B")));
    EXPECT_EQ(tree.Marked(), "B");
    EXPECT_EQ(tree.Caret(), "B");

    // Beside the label there is no item to announce, so the count stays at 1, while the click on
    // empty space takes the mark from B.
    tree.DoubleClick(tree.At("D", Spot::RightOfLabel));
    EXPECT_EQ(doubles.count(), 1);
    EXPECT_EQ(tree.Marked(), "");
}

TEST(MultiTree, RightClicksAreAnnouncedApart)
{
    Tree tree;
    QSignalSpy left(&tree.view, &CMultiTree::LeftClick);
    QSignalSpy right(&tree.view, &CMultiTree::RightClick);
    tree.Click("C", kNone, Qt::RightButton);
    // A right click on empty space is announced as well, which makes two.
    tree.Click("C", kNone, Qt::RightButton, Spot::RightOfLabel);
    EXPECT_EQ(left.count(), 0);
    EXPECT_EQ(right.count(), 2);
}

}  // namespace
