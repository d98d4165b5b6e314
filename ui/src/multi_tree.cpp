/*
 * Shows a tree in which several rows can be marked by mouse, keyboard or rubber band; the
 * selection model holds the marks and its current index is the caret. selectionCommand keeps the
 * base view from selecting, so that SetMark can ask through MarkChanging first and tell through
 * MarkChanged afterwards. A press starts a gesture, kept in gesture_ and press_, which moves and
 * the release carry on or end; anchor_ keeps the fixed end of a Shift range between events.
 * Handlers of the signals may remove rows, hence the persistent indexes and the repeated validity
 * tests.
 */
#include "ui/multi_tree.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScrollBar>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <cstdlib>

namespace vlk {

namespace {

// Marks and the caret belong to the whole row; column 0 stands for it.
QModelIndex ItemOf(const QModelIndex& index)
{
    return index.isValid() ? index.siblingAtColumn(0) : QModelIndex();
}

// Walks up the parents, so an item is not its own descendant, and an invalid index on either side
// gives false.
bool IsDescendant(const QModelIndex& index, const QModelIndex& ancestor)
{
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        if (up == ancestor)
            return true;
    return false;
}

std::ptrdiff_t PositionOf(const std::vector<QPersistentModelIndex>& items, const QModelIndex& item)
{
    const auto found = std::find(items.begin(), items.end(), ItemOf(item));
    return found == items.end() ? -1 : found - items.begin();
}

}  // namespace

CMultiTree::CMultiTree(const QString& accessible_name, QWidget* parent)
    : QTreeView(parent), band_(new QRubberBand(QRubberBand::Rectangle, viewport()))
{
    setAccessibleName(accessible_name);
    setSelectionMode(ExtendedSelection);
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    scroll_timer_.setInterval(kAutoScrollMs);
    // No move events come while the mouse rests outside the viewport; each tick repeats the last
    // point there, so that the band goes on scrolling.
    connect(&scroll_timer_, &QTimer::timeout, this, [this] {
        if (!viewport()->rect().contains(last_point_))
            MoveBand(last_point_);
    });
    connect(this, &QTreeView::collapsed, this, &CMultiTree::OnCollapsed);
}

bool CMultiTree::IsMarked(const QModelIndex& item) const
{
    return item.isValid() && selectionModel() && selectionModel()->isSelected(ItemOf(item));
}

unsigned CMultiTree::GetItemState(const QModelIndex& item, unsigned mask) const
{
    if (!item.isValid())
        return 0;
    unsigned state = 0;
    if (IsMarked(item))
        state |= kMarked;
    if (isExpanded(ItemOf(item)))
        state |= kExpanded;
    if (ItemOf(item) == CaretItem())
        state |= kCaret;
    return state & mask;
}

// Changes only the bits in the mask: state kMarked with mask kMarked | kCaret marks the item and
// takes the caret away if it is there. The caret moves before the mark is tried, so a refused mark
// returns false with the caret already moved and the expansion untouched.
bool CMultiTree::SetItemState(const QModelIndex& item, unsigned state, unsigned mask)
{
    const QPersistentModelIndex target = ItemOf(item);
    if (!target.isValid() || target.model() != model())
        return false;
    if (mask & kCaret) {
        if (state & kCaret)
            SetCaret(target);
        else if (target == CaretItem())
            SetCaret({});
    }
    if ((mask & kMarked) && !SetMark(target, state & kMarked))
        return false;
    if ((mask & kExpanded) && target.isValid())
        setExpanded(target, state & kExpanded);
    return true;
}

QModelIndex CMultiTree::CaretItem() const
{
    return selectionModel() ? ItemOf(currentIndex()) : QModelIndex();
}

QModelIndex CMultiTree::GetFirstMarked() const
{
    const QModelIndex first = FirstVisible();
    return IsMarked(first) ? first : GetNextMarked(first);
}

// Follows indexBelow, so the order is that on screen from top to bottom, and rows under collapsed
// parents are passed over. The item itself is not looked at, which is why GetFirstMarked tests the
// first row on its own.
QModelIndex CMultiTree::GetNextMarked(const QModelIndex& item) const
{
    if (!item.isValid())
        return {};
    for (QModelIndex next = indexBelow(ItemOf(item)); next.isValid(); next = indexBelow(next))
        if (IsMarked(next))
            return next;
    return {};
}

QModelIndexList CMultiTree::GetMarkedList() const
{
    QModelIndexList marked;
    for (QModelIndex item = GetFirstMarked(); item.isValid(); item = GetNextMarked(item))
        marked.append(item);
    return marked;
}

void CMultiTree::MarkAll(bool marked)
{
    MarkAllExcept(marked, {});
}

// An invalid item spares none, which is how MarkAll uses it. Handlers may refuse a change, and
// that row then keeps its mark.
void CMultiTree::MarkAllExcept(bool marked, const QModelIndex& item)
{
    const QModelIndex spared = ItemOf(item);
    for (const QPersistentModelIndex& other : VisibleItems())
        if (other != spared)
            SetMark(other, marked);
}

void CMultiTree::MarkRange(const QModelIndex& from, const QModelIndex& to, bool unmark_outside)
{
    // Both ends become places in display order and may come reversed: from at 5 and to at 2 give
    // rows 2 to 5. With neither end in the list first stays -1 and nothing is inside, so
    // unmark_outside then unmarks the shown rows and marks none.
    const std::vector<QPersistentModelIndex> items = VisibleItems();
    std::ptrdiff_t first = PositionOf(items, from);
    std::ptrdiff_t last = PositionOf(items, to);
    // With one end missing the walk would mark to the end of the tree.
    if (first < 0)
        first = last;
    if (last < 0)
        last = first;
    if (first > last)
        std::swap(first, last);
    for (std::ptrdiff_t at = 0; at < std::ssize(items); ++at) {
        const bool inside = first >= 0 && at >= first && at <= last;
        if (inside || unmark_outside)
            SetMark(items[at], inside);
    }
}

// Replaces the base version, which would select without asking through MarkChanging.
void CMultiTree::selectAll()
{
    MarkAll(true);
}

// Type-ahead moves the caret as a plain arrow key does.
void CMultiTree::keyboardSearch(const QString& search)
{
    const QPersistentModelIndex old_caret = CaretItem();
    QTreeView::keyboardSearch(search);
    const QModelIndex caret = CaretItem();
    // In extended selection the base search moves only the current index, so the marks are brought
    // along here. A search that leaves the caret where it was changes neither marks nor anchor.
    if (caret.isValid() && caret != old_caret) {
        anchor_ = QPersistentModelIndex();
        MarkAlone(caret);
    }
}

void CMultiTree::mousePressEvent(QMouseEvent* event)
{
    const Qt::MouseButton button = event->button();
    if (gesture_ != Gesture::None) {
        if (event->buttons() != button)
            return;  // another button of the gesture is still down
        CancelGesture();  // the release that ends it never came
    }
    if (button != Qt::LeftButton && button != Qt::RightButton)
        return;
    CPress press;
    press.button = button;
    press.shift = event->modifiers().testFlag(Qt::ShiftModifier);
    press.ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    press.point = event->position().toPoint();
    // Kept in content coordinates so that the band's start stays on the same spot of the tree when
    // it scrolls.
    press.content_point = press.point + ScrollOffset();
    QModelIndex item;
    switch (HitTest(press.point, &item)) {
    case Hit::Button:
        if (button == Qt::LeftButton)
            setExpanded(item, !isExpanded(item));
        // Taken for both buttons, so a right press on the expand button does nothing and its
        // release gives no RightClick.
        gesture_ = Gesture::UntilRelease;
        return;
    case Hit::Item:
        press.item = item;
        PressOnItem(press);
        return;
    case Hit::Nothing:
        StartBand(press);
        return;
    }
}

void CMultiTree::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    switch (gesture_) {
    case Gesture::None:
        if (event->buttons() == Qt::NoButton)
            QTreeView::mouseMoveEvent(event);
        return;
    case Gesture::ClickWait:
        if (BeyondDragDistance(point))
            StartItemDrag();
        return;
    case Gesture::Band:
        MoveBand(point);
        return;
    case Gesture::UntilRelease:
        return;
    }
}

void CMultiTree::mouseReleaseEvent(QMouseEvent*)
{
    switch (gesture_) {
    case Gesture::None:
        return;
    case Gesture::ClickWait:
        FinishClick();
        return;
    case Gesture::Band:
        EndBand(Gesture::None);
        return;
    case Gesture::UntilRelease:
        gesture_ = Gesture::None;
        return;
    }
}

// A double-click on an item announces it and opens or closes the item; any
// other takes the place of a press.
void CMultiTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    QModelIndex hit;
    if (event->button() != Qt::LeftButton || HitTest(event->position().toPoint(), &hit) != Hit::Item) {
        mousePressEvent(event);
        return;
    }
    CancelGesture();
    gesture_ = Gesture::UntilRelease;
    // Slots of doubleClicked may delete the row, so the index is kept persistent and tested again
    // before it is used.
    const QPersistentModelIndex item = hit;
    emit doubleClicked(item);
    if (item.isValid())
        emit activated(item);
    if (item.isValid() && itemsExpandable() && expandsOnDoubleClick() && model()->hasChildren(item))
        setExpanded(item, !isExpanded(item));
}

void CMultiTree::keyPressEvent(QKeyEvent* event)
{
    // Escape drops the marks from before the drag too, and the release still to come is then
    // ignored.
    if (gesture_ == Gesture::Band && event->key() == Qt::Key_Escape) {
        MarkAll(false);
        EndBand(Gesture::UntilRelease);
        return;
    }
    // Shift+F10 is the menu key of keyboards without one.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        event->accept();
        emit MenuKey();
        return;
    }
    const CKeyMove* move = FindKeyMove(event->key());
    if (!move) {
        QTreeView::keyPressEvent(event);
        return;
    }
    MoveCaretByKey(*move, event->modifiers());
    event->accept();
}

void CMultiTree::hideEvent(QHideEvent* event)
{
    CancelGesture();
    QTreeView::hideEvent(event);
}

// The base view never marks on its own; every mark goes through SetMark.
QItemSelectionModel::SelectionFlags CMultiTree::selectionCommand(const QModelIndex&, const QEvent*) const
{
    return QItemSelectionModel::NoUpdate;
}

const CMultiTree::CKeyMove* CMultiTree::FindKeyMove(int key)
{
    // The last field tells whether the marks follow the caret, as they do for Up and Down only.
    // The table is static because the caller gets a pointer into it.
    static const CKeyMove kMoves[] = {
        {Qt::Key_Up, MoveUp, true},           {Qt::Key_Down, MoveDown, true},
        {Qt::Key_Left, MoveLeft, false},      {Qt::Key_Right, MoveRight, false},
        {Qt::Key_Home, MoveHome, false},      {Qt::Key_End, MoveEnd, false},
        {Qt::Key_PageUp, MovePageUp, false},  {Qt::Key_PageDown, MovePageDown, false},
    };
    const auto found = std::find_if(std::begin(kMoves), std::end(kMoves),
                                    [key](const CKeyMove& move) { return move.key == key; });
    return found == std::end(kMoves) ? nullptr : found;
}

// Visible means shown under expanded parents, scrolled into view or not. The list is a snapshot,
// so callers can change marks while they walk it; a row removed meanwhile turns invalid, and
// SetMark refuses it.
std::vector<QPersistentModelIndex> CMultiTree::VisibleItems() const
{
    std::vector<QPersistentModelIndex> items;
    for (QModelIndex item = FirstVisible(); item.isValid(); item = indexBelow(item))
        items.emplace_back(item);
    return items;
}

QModelIndex CMultiTree::FirstVisible() const
{
    const QModelIndex root = rootIndex();
    for (int row = 0; model() && row < model()->rowCount(root); ++row)
        if (!isRowHidden(row, root))
            return model()->index(row, 0, root);
    return {};
}

// The icon and text of the item, where a press takes the item.
QRect CMultiTree::LabelRect(const QModelIndex& item) const
{
    QRect rect = visualRect(item);
    if (rect.isEmpty())
        return rect;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The narrower of cell and size hint, so that the space beside a short text stays free for
    // starting a band.
    const int width = std::min(rect.width(), itemDelegateForIndex(item)->sizeHint(option, item).width());
    if (isRightToLeft())
        rect.setLeft(rect.right() + 1 - width);
    else
        rect.setWidth(width);
    return rect;
}

// The expand button in the indentation just before the item.
QRect CMultiTree::ButtonRect(const QModelIndex& item) const
{
    const QRect rect = visualRect(item);
    const bool decorated = rootIsDecorated() || item.parent() != rootIndex();
    if (rect.isEmpty() || !decorated || !itemsExpandable() || !model()->hasChildren(item))
        return {};
    // With indentation 20 and an item that starts at x 40 the button covers 20 to 39.
    const int left = isRightToLeft() ? rect.right() + 1 : rect.left() - indentation();
    return QRect(left, rect.top(), indentation(), rect.height());
}

// The item is set even for Hit::Nothing when the point lies in a row but beside its label. The
// button is tested before the label, and a press that neither of them covers starts a band.
CMultiTree::Hit CMultiTree::HitTest(const QPoint& point, QModelIndex* item) const
{
    *item = ItemOf(indexAt(point));
    if (!item->isValid())
        return Hit::Nothing;
    if (ButtonRect(*item).contains(point))
        return Hit::Button;
    return LabelRect(*item).contains(point) ? Hit::Item : Hit::Nothing;
}

// Returns true when the item has the wanted mark already, and then sends no signal, or when it is
// given the mark now. False means an invalid item, a veto, or a row that went away while
// MarkChanging was handled.
bool CMultiTree::SetMark(const QModelIndex& item, bool marked)
{
    if (!item.isValid())
        return false;
    if (IsMarked(item) == marked)
        return true;
    const QPersistentModelIndex kept = item;
    bool veto = false;
    emit MarkChanging(kept, marked, &veto);
    if (veto || !kept.isValid())
        return false;
    selectionModel()->select(kept, (marked ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                       QItemSelectionModel::Rows);
    emit MarkChanged(kept, marked);
    return true;
}

void CMultiTree::SetCaret(const QModelIndex& item)
{
    if (selectionModel())
        selectionModel()->setCurrentIndex(item, QItemSelectionModel::NoUpdate);
}

// Item marked and the caret, every other item unmarked.
void CMultiTree::MarkAlone(const QModelIndex& item)
{
    const QPersistentModelIndex kept = item;
    MarkAllExcept(false, kept);
    SetItemState(kept, kMarked | kCaret, kMarked | kCaret);
}

bool CMultiTree::BeyondDragDistance(const QPoint& point) const
{
    const QPoint moved = point - press_.point;
    const int limit = QApplication::startDragDistance();
    // Each axis counts by itself: with a distance of 10 a move of (8, 8) is still a click, while
    // (11, 0) is a drag.
    return std::abs(moved.x()) > limit || std::abs(moved.y()) > limit;
}

QPoint CMultiTree::ScrollOffset() const
{
    return {horizontalOffset(), verticalOffset()};
}

void CMultiTree::PressOnItem(const CPress& press)
{
    press_ = press;
    gesture_ = Gesture::ClickWait;
    const QPersistentModelIndex item = press.item;
    const bool left = press.button == Qt::LeftButton;
    if (left && press.shift) {
        if (!anchor_.isValid())
            anchor_ = CaretItem();
        // Without Ctrl the rows outside the range lose their marks. The anchor stays, so further
        // Shift-clicks stretch the range from the same end.
        MarkRange(anchor_, item, !press.ctrl);
        SetCaret(item);
        return;
    }
    if (press.shift)
        return;
    // A left press without Shift drops the anchor; the next Shift range then starts from the
    // caret.
    if (left)
        anchor_ = QPersistentModelIndex();
    else if (press.ctrl)
        anchor_ = item;
    if (press.ctrl)
        return;  // a left Ctrl-click toggles at the release
    // A press on a marked item keeps the other marks, so that the whole set can be dragged;
    // FinishClick reduces them to this item if it turns out to be a plain left click.
    if (!IsMarked(item))
        MarkAllExcept(false, item);
    SetItemState(item, kMarked | kCaret, kMarked | kCaret);
}

void CMultiTree::StartItemDrag()
{
    gesture_ = Gesture::UntilRelease;
    const QPersistentModelIndex item = press_.item;
    // A press with Ctrl may have left the item unmarked, so it joins the marked ones before the
    // drag is announced.
    SetItemState(item, kMarked | kCaret, kMarked | kCaret);
    if (item.isValid())
        emit BeginDrag(item, press_.button, press_.point);
}

void CMultiTree::FinishClick()
{
    gesture_ = Gesture::None;
    const QPersistentModelIndex item = press_.item;
    if (press_.button == Qt::LeftButton && !press_.shift && item.isValid()) {
        if (press_.ctrl)
            SetItemState(item, (IsMarked(item) ? 0 : kMarked) | kCaret, kMarked | kCaret);
        else
            MarkAlone(item);
    }
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    EmitClick();
}

void CMultiTree::EmitClick()
{
    if (press_.button == Qt::LeftButton)
        emit LeftClick();
    else
        emit RightClick();
}

// The mouse's menu comes with RightClick; the keyboard's is told here.
void CMultiTree::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() != QContextMenuEvent::Keyboard) {
        event->ignore();
        return;
    }
    event->accept();
    emit MenuKey();
}

void CMultiTree::StartBand(const CPress& press)
{
    press_ = press;
    gesture_ = Gesture::Band;
    band_shown_ = false;
    last_point_ = press.point;
    setFocus(Qt::MouseFocusReason);
    // Filled only with Shift or Ctrl; a plain band starts from no marks, so a row that it leaves
    // again is unmarked.
    remembered_.clear();
    if (press.shift || press.ctrl)
        for (const QModelIndex& item : GetMarkedList())
            remembered_.emplace_back(item);
    scroll_timer_.start();
}

void CMultiTree::MoveBand(const QPoint& point)
{
    last_point_ = point;
    if (!band_shown_) {
        if (!BeyondDragDistance(point))
            return;
        band_shown_ = true;
        if (!press_.shift && !press_.ctrl)
            MarkAll(false);
        band_->show();
    }
    const QRect area = viewport()->rect();
    if (point.y() < area.top())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (point.y() > area.bottom())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (point.x() < area.left())
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (point.x() > area.right())
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Worked out after scrolling: a start at content y 130 lies at 30 with offset 100 and at -20
    // with offset 150, so the band grows past the edge.
    const QPoint start = press_.content_point - ScrollOffset();
    const QRect band(QPoint(std::min(start.x(), point.x()), std::min(start.y(), point.y())),
                     QPoint(std::max(start.x(), point.x()), std::max(start.y(), point.y())));
    ApplyBand(band);
    band_->setGeometry(band);
}

// A row that the rectangle touches is marked, or with Ctrl unmarked when it
// was marked before the drag; with Shift such a row becomes one the
// rectangle owns. A row it does not touch gets back its mark from before.
void CMultiTree::ApplyBand(const QRect& band)
{
    for (const QPersistentModelIndex& item : VisibleItems()) {
        const QRect row = visualRect(item);
        // Only the vertical position matters, and shared edges count: a row from 20 to 39 is
        // touched by a band that starts at 39.
        const bool touched = row.top() <= band.bottom() && row.bottom() >= band.top();
        const auto kept = std::find(remembered_.begin(), remembered_.end(), item);
        const bool was_marked = kept != remembered_.end();
        if (!touched)
            SetMark(item, was_marked);
        else if (!was_marked)
            SetMark(item, true);
        else if (press_.ctrl)
            SetMark(item, false);
        else if (press_.shift)
            remembered_.erase(kept);
    }
}

void CMultiTree::EndBand(Gesture next)
{
    scroll_timer_.stop();
    gesture_ = next;
    // A band that was never shown was a click on empty space, which unmarks the rows unless Shift
    // or Ctrl was held at the press.
    if (band_shown_)
        band_->hide();
    else if (!press_.shift && !press_.ctrl)
        MarkAll(false);
    band_shown_ = false;
    remembered_.clear();
    EmitClick();
}

// The mouse went elsewhere before the gesture ended: drop it quietly.
void CMultiTree::CancelGesture()
{
    // Marks that the band has changed stay as they are, and no click is signalled.
    scroll_timer_.stop();
    band_->hide();
    band_shown_ = false;
    remembered_.clear();
    gesture_ = Gesture::None;
}

void CMultiTree::MoveCaretByKey(const CKeyMove& move, Qt::KeyboardModifiers modifiers)
{
    const QPersistentModelIndex old_caret = CaretItem();
    // The anchor is taken before the caret moves and outlives moves that do not mark: with the
    // caret at row 3 and no anchor, Ctrl+Down twice and then Shift+Down mark rows 3 to 6.
    if (!anchor_.isValid())
        anchor_ = old_caret;
    // For Left and Right the base may open or close the item and return the same index, which the
    // test below takes as no move. A plain Up or Down that cannot go further still marks the
    // caret's row alone.
    const QModelIndex moved = ItemOf(moveCursor(move.action, modifiers));
    const QPersistentModelIndex target = moved.isValid() ? moved : QModelIndex(old_caret);
    if (!target.isValid() || (!move.marks && target == old_caret))
        return;  // nothing to move to, or the key opened or closed the item
    if (!move.marks) {
        // The other keys move the caret only; the marks stay as they are.
        SetCaret(target);
    } else if (modifiers.testFlag(Qt::ShiftModifier)) {
        MarkRange(anchor_, target, true);
        SetCaret(target);
    } else if (!modifiers.testFlag(Qt::ControlModifier)) {
        anchor_ = QPersistentModelIndex();
        MarkAlone(target);
    } else {
        SetCaret(target);
    }
    scrollTo(target);
}

// Marks do not stay on rows that are no longer shown. A caret among them
// moves to the item when it is marked, else the tree is left without one.
void CMultiTree::OnCollapsed(const QModelIndex& collapsed)
{
    const QPersistentModelIndex item = collapsed;
    const bool caret_inside = IsDescendant(CaretItem(), item);
    std::vector<QPersistentModelIndex> inside;
    // The selection model is asked because GetMarkedList walks only shown rows and would miss
    // these. They are collected first, since SetMark changes the selection.
    for (const QModelIndex& marked : selectionModel()->selectedRows())
        if (IsDescendant(marked, item))
            inside.emplace_back(marked);
    for (const QPersistentModelIndex& marked : inside)
        SetMark(marked, false);
    if (caret_inside)
        SetCaret(IsMarked(item) ? QModelIndex(item) : QModelIndex());
}

}  // namespace vlk
