/*
 * A table model whose rows hold one text per column plus a text and a background colour, and in
 * which a separator is an ordinary row whose first text equals one of two marker strings. The
 * changing methods edit columns_ or items_ and announce it through the begin/end calls or
 * dataChanged; the views then read back through data, headerData and flags. No separate separator
 * flag is stored, so flags compares the text in column 0 on each call, and writing a marker into
 * that cell turns the row into a separator.
 */
#include "ui/separator_list_model.h"

#include <algorithm>
#include <string_view>

#include "model/view_rows.h"

namespace vlk {
namespace {

const QColor kInsertedText(0, 0, 0);
const QColor kInsertedBackground(255, 255, 255);

// The size is passed on because a string_view need not end in a null character.
QString Marker(std::string_view marker)
{
    return QString::fromLatin1(marker.data(), static_cast<qsizetype>(marker.size()));
}

}  // namespace

bool IsSeparatorText(const QString& text)
{
    return text == Marker(kSingleRuleMarker) || text == Marker(kDoubleRuleMarker);
}

bool IsDoubleRuleText(const QString& text)
{
    return text == Marker(kDoubleRuleMarker);
}

CSeparatorListModel::CSeparatorListModel(QObject* parent) : QAbstractTableModel(parent) {}

int CSeparatorListModel::InsertColumn(int index, const QString& heading, Qt::Alignment alignment)
{
    const int count = static_cast<int>(columns_.size());
    // A negative or too large index appends: with 3 columns, -1 and 7 both become 3. The position
    // really used is returned.
    const int at = index < 0 || index > count ? count : index;
    beginInsertColumns({}, at, at);
    columns_.insert(columns_.begin() + at, Column{heading, alignment & Qt::AlignHorizontal_Mask});
    // A row may hold fewer texts than there are columns. With one text, an insertion at 0 moves it
    // to column 1, while one at 3 leaves the row alone, since its missing cells read as empty
    // anyway.
    for (Item& item : items_)
        if (item.texts.size() >= at)
            item.texts.insert(at, QString());
    endInsertColumns();
    return at;
}

int CSeparatorListModel::InsertItem(int index, const QString& text)
{
    const int count = static_cast<int>(items_.size());
    const int at = index < 0 || index > count ? count : index;
    beginInsertRows({}, at, at);
    items_.insert(items_.begin() + at, Item{QStringList{text}, kInsertedText, kInsertedBackground});
    endInsertRows();
    return at;
}

bool CSeparatorListModel::SetItemText(int row, int column, const QString& text)
{
    if (!IsRow(row) || column < 0 || column >= columnCount())
        return false;
    QStringList& texts = items_[static_cast<std::size_t>(row)].texts;
    // Fills the gap up to the column with empty texts: a row with one text grows to four before
    // column 3 is written.
    while (texts.size() <= column)
        texts.append(QString());
    texts[column] = text;
    emit dataChanged(index(row, column), index(row, column), {Qt::DisplayRole});
    return true;
}

int CSeparatorListModel::InsertSeparator(int index, int kind)
{
    switch (kind) {
    case static_cast<int>(SeparatorKind::Single):
        return InsertItem(index, Marker(kSingleRuleMarker));
    case static_cast<int>(SeparatorKind::Double):
        return InsertItem(index, Marker(kDoubleRuleMarker));
    // An unknown kind inserts nothing. A real insertion returns 0 or more, so -1 is unambiguous.
    default:
        return -1;
    }
}

void CSeparatorListModel::DeleteAllItems()
{
    // Rows are removed rather than the model reset, so that the view keeps
    // its column widths.
    if (items_.empty())
        return;
    // The last row is inclusive, so an empty list must have returned above; it would give the
    // invalid range 0 to -1.
    beginRemoveRows({}, 0, static_cast<int>(items_.size()) - 1);
    items_.clear();
    endRemoveRows();
}

bool CSeparatorListModel::SetRowTextColour(int row, const QColor& colour)
{
    return SetRowColour(row, &Item::text_colour, colour, Qt::ForegroundRole);
}

bool CSeparatorListModel::SetRowBackgroundColour(int row, const QColor& colour)
{
    return SetRowColour(row, &Item::background_colour, colour, Qt::BackgroundRole);
}

// Shared by both colour setters: the member pointer picks the colour to change, and the role tells
// the views which value to read again.
bool CSeparatorListModel::SetRowColour(int row, QColor Item::*field, const QColor& colour, int role)
{
    if (!IsRow(row))
        return false;
    items_[static_cast<std::size_t>(row)].*field = colour;
    emit dataChanged(index(row, 0), index(row, std::max(columnCount() - 1, 0)), {role});
    return true;
}

QColor CSeparatorListModel::RowTextColour(int row) const
{
    return IsRow(row) ? items_[static_cast<std::size_t>(row)].text_colour : QColor();
}

QColor CSeparatorListModel::RowBackgroundColour(int row) const
{
    return IsRow(row) ? items_[static_cast<std::size_t>(row)].background_colour : QColor();
}

QString CSeparatorListModel::Text(int row, int column) const
{
    // value() gives an empty string for a column the row has no text for, so short rows need no
    // check here.
    return IsRow(row) ? items_[static_cast<std::size_t>(row)].texts.value(column) : QString();
}

int CSeparatorListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

int CSeparatorListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant CSeparatorListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !IsRow(index.row()) || index.column() >= columnCount())
        return {};
    const Item& item = items_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return item.texts.value(index.column());
    case Qt::ForegroundRole:
        return item.text_colour;
    case Qt::BackgroundRole:
        return item.background_colour;
    case Qt::TextAlignmentRole:
        // InsertColumn keeps just the horizontal part of the alignment, so the vertical centring
        // is added here, as in headerData.
        return static_cast<int>(columns_[static_cast<std::size_t>(index.column())].alignment | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant CSeparatorListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const Column& column = columns_[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole)
        return column.heading;
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(column.alignment | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags CSeparatorListModel::flags(const QModelIndex& index) const
{
    // A separator is neither enabled nor selectable, whatever its other columns hold.
    if (!index.isValid() || IsSeparatorText(Text(index.row(), 0)))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace vlk
