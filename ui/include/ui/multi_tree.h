#pragma once
// A tree on which several items can be marked at once, the way file lists
// behave: a plain click marks one item, Ctrl+click toggles one, Shift+click
// marks the range from the anchor, the keys that move the caret (Up, Down,
// Home, End, ...) mark the new caret alone, extend the range with Shift and
// move the caret alone with Ctrl, and dragging from empty space (the
// indentation, right of an item's text, below the last row) draws a
// rectangle that marks the rows it touches. The caret is the view's current
// index, the marks are its selection; the two are kept apart, so
// setCurrentIndex moves the caret without marking. Marks change only through
// SetItemState and the Mark functions, and each change is announced before
// (with a veto) and after. Collapsing an item unmarks its descendants.
// Double-clicks come as QTreeView's doubleClicked and activated; clicks come
// as LeftClick and RightClick (QTreeView's clicked and pressed stay silent).
// collapseAll() and model changes bypass the announcements.
// GUI thread only; every gesture is a set of event handlers, no nested loop.

#include <QModelIndexList>
#include <QPersistentModelIndex>
#include <QTimer>
#include <QTreeView>

#include <vector>

class QRubberBand;

namespace vlk {

class CMultiTree : public QTreeView {
    Q_OBJECT
public:
    // Bits of GetItemState and SetItemState.
    static constexpr unsigned kCaret = 0x01;
    static constexpr unsigned kMarked = 0x02;
    static constexpr unsigned kExpanded = 0x20;
    // While the rectangle is dragged outside the tree, it scrolls one line
    // per tick.
    static constexpr int kAutoScrollMs = 75;

    // The owner names the tree for assistive tools.
    explicit CMultiTree(const QString& accessible_name, QWidget* parent = nullptr);

    bool IsMarked(const QModelIndex& item) const;
    // The item's bits under mask; kCaret when the mask has it and the item
    // is the caret.
    unsigned GetItemState(const QModelIndex& item, unsigned mask) const;
    // Sets the bits under mask to those of state. kCaret moves the caret
    // (or takes it away) without touching the mark. False when the item is
    // not valid or a change of its mark was vetoed.
    bool SetItemState(const QModelIndex& item, unsigned state, unsigned mask);

    // The item with the caret (column 0), or none.
    QModelIndex CaretItem() const;
    // Marked items in visible order: from the top, each item shown when its
    // ancestors are expanded, whether or not it is scrolled into view.
    QModelIndex GetFirstMarked() const;
    QModelIndex GetNextMarked(const QModelIndex& item) const;
    QModelIndexList GetMarkedList() const;

    void MarkAll(bool marked);
    void MarkAllExcept(bool marked, const QModelIndex& item);
    // Marks from and to and the items between them in visible order;
    // unmark_outside unmarks every other item. When only one end is among
    // the visible items (or one is none), only that end is marked.
    void MarkRange(const QModelIndex& from, const QModelIndex& to, bool unmark_outside);

    // Ctrl+A marks every visible item.
    void selectAll() override;
    void keyboardSearch(const QString& search) override;

signals:
    // Before the item's mark changes to marked; a slot sets *veto to keep
    // the mark as it is. Connect directly.
    void MarkChanging(const QModelIndex& item, bool marked, bool* veto);
    void MarkChanged(const QModelIndex& item, bool marked);
    // After a click on an item or a rectangle drag with that button.
    void LeftClick();
    void RightClick();
    // The keyboard asked for the context menu (the menu key, Shift+F10).
    void MenuKey();
    // The mouse moved beyond the drag distance while pressed on item; point
    // is the press point in viewport coordinates.
    void BeginDrag(const QModelIndex& item, Qt::MouseButton button, const QPoint& point);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    enum class Gesture { None, ClickWait, Band, UntilRelease };
    enum class Hit { Nothing, Button, Item };
    struct CPress {
        Qt::MouseButton button = Qt::NoButton;
        bool shift = false;
        bool ctrl = false;
        QPoint point;          // viewport coordinates
        QPoint content_point;  // the same point in content coordinates
        QPersistentModelIndex item;
    };

    struct CKeyMove {
        int key;
        CursorAction action;
        bool marks;  // Up and Down: marks by the modifiers, even where the caret cannot move
    };
    static const CKeyMove* FindKeyMove(int key);

    std::vector<QPersistentModelIndex> VisibleItems() const;
    QModelIndex FirstVisible() const;
    QRect LabelRect(const QModelIndex& item) const;
    QRect ButtonRect(const QModelIndex& item) const;
    Hit HitTest(const QPoint& point, QModelIndex* item) const;
    bool SetMark(const QModelIndex& item, bool marked);
    void SetCaret(const QModelIndex& item);
    void MarkAlone(const QModelIndex& item);
    bool BeyondDragDistance(const QPoint& point) const;
    QPoint ScrollOffset() const;

    void PressOnItem(const CPress& press);
    void StartItemDrag();
    void FinishClick();
    void EmitClick();
    void StartBand(const CPress& press);
    void MoveBand(const QPoint& point);
    void ApplyBand(const QRect& band);
    void EndBand(Gesture next);
    void CancelGesture();
    void MoveCaretByKey(const CKeyMove& move, Qt::KeyboardModifiers modifiers);
    void OnCollapsed(const QModelIndex& item);

    QPersistentModelIndex anchor_;
    Gesture gesture_ = Gesture::None;
    CPress press_;
    // Band: the marks from before the drag (with Shift or Ctrl), whether the
    // rectangle is shown, and the last mouse point for the scroll timer.
    std::vector<QPersistentModelIndex> remembered_;
    bool band_shown_ = false;
    QPoint last_point_;
    QRubberBand* band_;
    QTimer scroll_timer_;
};

}  // namespace vlk
