/*
 * Shows a table in which rows whose first column holds a separator text are drawn as lines and
 * kept out of the selection. The cell delegate paints ordinary cells and skips separator rows;
 * paintEvent then adds what crosses cell borders: the highlight past the last column, the lines,
 * the grid and the focus frame. SelectRow, moveCursor, selectionCommand and mousePressEvent steer
 * the selection away from separators. Changes of focus, selection or display settings repaint the
 * whole viewport, because those additions reach beyond single cells.
 */
#include "ui/separator_list_ctrl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>

#include <algorithm>
#include <optional>

namespace vlk {
namespace {

const QColor kGridGrey(192, 192, 192);
constexpr int kMinimumRowHeightWithIcons = 17;
constexpr int kTextMargin = 3;

// A colour role's value as models give it: a QColor or a QBrush.
std::optional<QColor> ColourOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QColor)
        return value.value<QColor>();
    if (value.typeId() == QMetaType::QBrush)
        return value.value<QBrush>().color();
    // A role that is unset or of another type gives nothing, and the callers then fall back to the
    // palette.
    return std::nullopt;
}

Qt::Alignment HorizontalAlignment(const QModelIndex& index)
{
    // The cell's own alignment comes first, then its column header's, then left. The vertical part
    // is masked off, so a value of AlignVCenter alone also gives left.
    QVariant value = index.data(Qt::TextAlignmentRole);
    if (!value.isValid())
        value = index.model()->headerData(index.column(), Qt::Horizontal, Qt::TextAlignmentRole);
    const Qt::Alignment alignment = value.isValid() ? Qt::Alignment::fromInt(value.toInt()) : Qt::AlignLeft;
    return alignment & Qt::AlignHorizontal_Mask ? alignment & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
}

// Draws a cell in the list's colours; separator rows are left to the list,
// which rules them across its whole width.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(CSeparatorListCtrl* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (list_->IsSeparator(index.row()))
            return;
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        const bool lit = list_->IsHighlighted(index);
        painter->save();
        // The Active colours are named outright so that a selection shown without focus looks the
        // same as one with it.
        painter->fillRect(cell.rect, lit ? cell.palette.color(QPalette::Active, QPalette::Highlight)
                                         : list_->CellBackground(index));
        painter->setPen(lit ? cell.palette.color(QPalette::Active, QPalette::HighlightedText)
                            : list_->CellText(index));
        painter->setFont(cell.font);
        // A cell 100 wide leaves 94 for the text, which is shortened to fit that width.
        const QRect text_rect = cell.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
        const QString text = cell.fontMetrics.elidedText(cell.text, Qt::ElideRight, text_rect.width());
        painter->drawText(text_rect, HorizontalAlignment(index) | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }

private:
    CSeparatorListCtrl* list_;
};

}  // namespace

CSeparatorListCtrl::CSeparatorListCtrl(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setShowGrid(false);
    setWordWrap(false);
    setSortingEnabled(false);
    setItemDelegate(new CellDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Lets MeasureRows set heights below the style's own minimum for a section.
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(this, &QAbstractItemView::iconSizeChanged, this, &CSeparatorListCtrl::MeasureRows);
    MeasureRows();
}

bool CSeparatorListCtrl::IsSeparator(int row) const
{
    return model() && row >= 0 && row < model()->rowCount(rootIndex()) &&
           IsSeparatorText(model()->index(row, 0, rootIndex()).data().toString());
}

void CSeparatorListCtrl::LockRedraw()
{
    // Locks nest: only the first one stops the updates, and only the unlock that matches it starts
    // them again.
    if (redraw_lock_++ == 0)
        setUpdatesEnabled(false);
}

void CSeparatorListCtrl::UnlockRedraw()
{
    // An unlock without a lock does nothing, and the count stays at 0.
    if (redraw_lock_ == 0 || --redraw_lock_ > 0)
        return;
    setUpdatesEnabled(true);
    viewport()->update();
}

int CSeparatorListCtrl::SetHighlightMode(int mode)
{
    const int previous = static_cast<int>(highlight_mode_);
    // A number outside the modes changes nothing; either way the caller gets the mode that was in
    // force before.
    if (mode < 0 || mode > static_cast<int>(HighlightMode::FullRow))
        return previous;
    highlight_mode_ = static_cast<HighlightMode>(mode);
    viewport()->update();
    return previous;
}

void CSeparatorListCtrl::SetGridLines(bool vertical, bool horizontal)
{
    vertical_grid_ = vertical;
    horizontal_grid_ = horizontal;
    viewport()->update();
}

void CSeparatorListCtrl::SetColourMode(ColourMode mode)
{
    colour_mode_ = mode;
    viewport()->update();
}

void CSeparatorListCtrl::SetShowSelectionAlways(bool always)
{
    show_selection_always_ = always;
    viewport()->update();
}

QColor CSeparatorListCtrl::CellText(const QModelIndex& index) const
{
    if (colour_mode_ == ColourMode::RowText || colour_mode_ == ColourMode::RowBoth)
        if (const auto colour = ColourOf(index.data(Qt::ForegroundRole)))
            return *colour;
    return palette().color(QPalette::Text);
}

QColor CSeparatorListCtrl::CellBackground(const QModelIndex& index) const
{
    if (colour_mode_ == ColourMode::RowBackground || colour_mode_ == ColourMode::RowBoth)
        if (const auto colour = ColourOf(index.data(Qt::BackgroundRole)))
            return *colour;
    return palette().color(QPalette::Base);
}

bool CSeparatorListCtrl::ShowsSelection() const
{
    return show_selection_always_ || hasFocus();
}

bool CSeparatorListCtrl::IsHighlighted(const QModelIndex& index) const
{
    if (!ShowsSelection() || !selectionModel() || !selectionModel()->isRowSelected(index.row(), index.parent()))
        return false;
    // Label lights column 0 alone, the other modes light the whole row.
    return highlight_mode_ != HighlightMode::Label || index.column() == 0;
}

bool CSeparatorListCtrl::SelectRow(int row)
{
    // A refused row leaves the present selection as it is.
    if (!model() || row < 0 || row >= model()->rowCount(rootIndex()) || IsSeparator(row))
        return false;
    const QModelIndex index = model()->index(row, 0, rootIndex());
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
    return true;
}

int CSeparatorListCtrl::SelectedRow() const
{
    if (!selectionModel())
        return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

// Tries start itself, goes on to the end of the list in the preferred direction and then searches
// the other way. With separators at 1 and 2 of four rows, start 2 gives 0 upwards and 3 downwards.
// -1 means that there are only separators or that start is outside the list.
int CSeparatorListCtrl::NearestItem(int start, bool upwards_first) const
{
    const int count = model() ? model()->rowCount(rootIndex()) : 0;
    auto search = [&](int step) {
        for (int row = start; row >= 0 && row < count; row += step)
            if (!IsSeparator(row))
                return row;
        return -1;
    };
    const int found = search(upwards_first ? -1 : 1);
    return found >= 0 ? found : search(upwards_first ? 1 : -1);
}

// Lets the base find the row for arrow and page keys, then steps off a separator in the direction
// of travel. Home and End aim at the first and last row and rely on NearestItem turning round:
// with row 0 a separator, Home searches upwards, finds nothing and takes the first item below. In
// the same way Up from an item at row 1 ends at row 1 again.
QModelIndex CSeparatorListCtrl::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const int count = model() ? model()->rowCount(rootIndex()) : 0;
    if (count == 0)
        return QTableView::moveCursor(action, modifiers);
    int target = -1;
    bool upwards = true;
    switch (action) {
    case MoveHome:
        target = 0;
        break;
    case MoveEnd:
        target = count - 1;
        upwards = false;
        break;
    case MoveUp:
    case MovePageUp:
        target = QTableView::moveCursor(action, modifiers).row();
        break;
    case MoveDown:
    case MovePageDown:
        target = QTableView::moveCursor(action, modifiers).row();
        upwards = false;
        break;
    default:
        return QTableView::moveCursor(action, modifiers);
    }
    if (target < 0)
        return currentIndex();
    const int row = IsSeparator(target) ? NearestItem(target, upwards) : target;
    if (row < 0)
        return currentIndex();
    // The column is kept; without a current cell its column is -1, and 0 is used.
    return model()->index(row, std::max(currentIndex().column(), 0), rootIndex());
}

QItemSelectionModel::SelectionFlags CSeparatorListCtrl::selectionCommand(const QModelIndex& index,
                                                                         const QEvent* event) const
{
    // Covers what mousePressEvent lets through, such as a right press on a separator.
    if (index.isValid() && IsSeparator(index.row()))
        return QItemSelectionModel::NoUpdate;
    return QTableView::selectionCommand(index, event);
}

void CSeparatorListCtrl::keyPressEvent(QKeyEvent* event)
{
    // The marker characters would only find separators, which take no
    // selection.
    if (event->text() == "-" || event->text() == "=") {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void CSeparatorListCtrl::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Swallowed here because the base would make the separator the current row even without
    // selecting it.
    if (event->button() == Qt::LeftButton && index.isValid() && IsSeparator(index.row())) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void CSeparatorListCtrl::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // The highlight and the focus frame depend on the focus, and both reach across cells.
    viewport()->update();
}

void CSeparatorListCtrl::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void CSeparatorListCtrl::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    // The base updates only the cells concerned, which would leave an old highlight standing
    // beyond the last column.
    viewport()->update();
}

void CSeparatorListCtrl::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    viewport()->update();
}

void CSeparatorListCtrl::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        MeasureRows();
}

void CSeparatorListCtrl::MeasureRows()
{
    const QFontMetrics metrics(font());
    // A font 14 high without leading gives 15 pixels, and with an icon size set the row grows to
    // 17. Negative leading counts as 0.
    int height = metrics.height() + std::max(0, metrics.leading()) + 1;
    if (iconSize().isValid())
        height = std::max(height, kMinimumRowHeightWithIcons);
    verticalHeader()->setDefaultSectionSize(height);
}

void CSeparatorListCtrl::paintEvent(QPaintEvent* event)
{
    // The cells come first because they fill their background and would cover the rest. The fill
    // beside the columns precedes the grid so that the lines run over it, and the focus frame goes
    // on top.
    QTableView::paintEvent(event);
    if (!model())
        return;
    QPainter painter(viewport());
    PaintRowExtent(painter);
    PaintSeparators(painter);
    PaintGrid(painter);
    PaintFocus(painter);
}

QRect CSeparatorListCtrl::HighlightRect(int row) const
{
    const int columns = model()->columnCount(rootIndex());
    if (row < 0 || columns == 0)
        return {};
    const QHeaderView* header = horizontalHeader();
    // First and last are taken in visual order, as the columns may have been moved in the header.
    const QRect first = visualRect(model()->index(row, header->logicalIndex(0), rootIndex()));
    if (highlight_mode_ == HighlightMode::Label)
        return visualRect(model()->index(row, 0, rootIndex()));
    QRect rect = first.united(visualRect(model()->index(row, header->logicalIndex(columns - 1), rootIndex())));
    if (highlight_mode_ == HighlightMode::FullRow)
        rect.setRight(std::max(rect.right(), viewport()->width() - 1));
    return rect;
}

void CSeparatorListCtrl::PaintRowExtent(QPainter& painter) const
{
    const int row = SelectedRow();
    if (highlight_mode_ != HighlightMode::FullRow || row < 0 ||
        !IsHighlighted(model()->index(row, 0, rootIndex())))
        return;
    const QRect row_rect = HighlightRect(row);
    // Where the columns end on screen: 250 in all, scrolled by 30, end at 220, and the fill runs
    // from there to the viewport's edge. The delegate has already lit the cells before it.
    const int last_edge = horizontalHeader()->length() - horizontalHeader()->offset();
    if (last_edge > row_rect.right())
        return;
    painter.fillRect(QRect(QPoint(last_edge, row_rect.top()), row_rect.bottomRight()),
                     palette().color(QPalette::Active, QPalette::Highlight));
}

void CSeparatorListCtrl::PaintSeparators(QPainter& painter) const
{
    const int rows = model()->rowCount(rootIndex());
    const int first = std::max(rowAt(0), 0);
    const int width = viewport()->width();
    auto rule = [&](const QColor& colour, int y) {
        painter.setPen(colour);
        painter.drawLine(0, y, width - 1, y);
    };
    for (int row = first; row < rows; ++row) {
        const int top = rowViewportPosition(row);
        if (top > viewport()->height())
            break;
        if (!IsSeparator(row))
            continue;
        // In a row at 100 with height 18, m is 109. A double rule puts grey above black at 107 and
        // 108 and again at 110 and 111; a single one has grey at 109 and black at 110.
        const int m = top + rowHeight(row) / 2;
        if (IsDoubleRuleText(model()->index(row, 0, rootIndex()).data().toString())) {
            rule(Qt::black, m + 2);
            rule(Qt::black, m - 1);
            rule(kGridGrey, m + 1);
            rule(kGridGrey, m - 2);
        } else {
            rule(kGridGrey, m);
            rule(Qt::black, m + 1);
        }
    }
}

void CSeparatorListCtrl::PaintGrid(QPainter& painter) const
{
    painter.setPen(kGridGrey);
    const int width = viewport()->width();
    const int height = viewport()->height();
    if (vertical_grid_) {
        const QHeaderView* header = horizontalHeader();
        // In a left-to-right layout visual order makes x grow, so the loop can stop at the first
        // column past the right edge.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            if (header->isSectionHidden(column))
                continue;
            // The last pixel inside the column: 79 for one that starts at 0 and is 80 wide.
            const int x = columnViewportPosition(column) + columnWidth(column) - 1;
            if (x >= width)
                break;
            painter.drawLine(x, 0, x, height - 1);
        }
    }
    if (horizontal_grid_) {
        const int rows = model()->rowCount(rootIndex());
        for (int row = std::max(rowAt(0), 0); row < rows; ++row) {
            const int y = rowViewportPosition(row) + rowHeight(row) - 1;
            if (y >= height)
                break;
            painter.drawLine(0, y, width - 1, y);
        }
    }
}

void CSeparatorListCtrl::PaintFocus(QPainter& painter) const
{
    const int row = currentIndex().row();
    // A separator gets no frame even if it has become the current row.
    if (!hasFocus() || row < 0 || IsSeparator(row))
        return;
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = HighlightRect(row);
    option.backgroundColor = palette().color(QPalette::Highlight);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

}  // namespace vlk
