/*
 * Formats the values of one trip record, cell by cell, as a view asks for them. Show copies the
 * record and the range type and picks the row numbers by hardware type; data looks the list row up
 * in those numbers and passes the result to TripViewCell. The column count hangs on a flag of its
 * own: 0 until the first Show, 2 from then on.
 */
#include "models/trip_table_model.h"

#include "lang/zek_texts.h"
#include "model/view_rows.h"
#include "models/parameter_table_model.h"

namespace zek {
namespace {

// The size of this array is also the column count.
constexpr std::uint32_t kColumnTitles[] = {kParameterColumnTitles[0], kParameterColumnTitles[1]};

}  // namespace

CTripTableModel::CTripTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void CTripTableModel::Show(const vlk::TripValueRecord& record, std::int32_t hardware_type, std::int32_t range_type)
{
    beginResetModel();
    record_ = record;
    range_type_ = range_type;
    rows_ = vlk::TripViewRows(hardware_type);
    has_columns_ = true;
    endResetModel();
}

void CTripTableModel::Clear()
{
    beginResetModel();
    // The record itself stays, but data refuses every row while this list is empty.
    rows_.clear();
    endResetModel();
}

int CTripTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CTripTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !has_columns_ ? 0 : static_cast<int>(std::size(kColumnTitles));
}

QVariant CTripTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= static_cast<int>(rows_.size()))
        return {};
    const int row = rows_[static_cast<std::size_t>(index.row())];
    return QString::fromStdString(vlk::TripViewCell(calc_, record_, row, index.column(), range_type_));
}

QVariant CTripTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(std::size(kColumnTitles)))
        return {};
    return QString::fromStdString(vlk::ZekResources().String(kColumnTitles[section]));
}

}  // namespace zek
