/*
 * Maps list rows to row numbers of the parameter table and formats each cell from the caller's
 * block when a view asks for it. Show picks the row numbers by hardware type; ParameterRowAt turns
 * a list row into such a number, and RefreshRow goes the other way. The block is pointed at, not
 * copied, so it must live as long as it is shown, and a change in it must be announced through
 * RefreshRow or another Show.
 */
#include "models/parameter_table_model.h"

#include <QColor>

#include <algorithm>

#include "lang/zek_texts.h"
#include "model/view_rows.h"

namespace zek {
namespace {

const QColor kLockedBackground(193, 193, 193);
const QColor kLockedText(115, 115, 115);

}  // namespace

CParameterTableModel::CParameterTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void CParameterTableModel::Show(const vlk::dt_parameter* block, bool igr_locked)
{
    beginResetModel();
    block_ = block;
    igr_locked_ = igr_locked;
    // The row numbers are worked out here alone, so a block whose hardware type changes needs
    // another Show.
    rows_ = block ? vlk::ParameterViewRows(block->hardware_type) : std::vector<int>();
    endResetModel();
}

void CParameterTableModel::RefreshRow(int parameter_row)
{
    const auto it = std::find(rows_.begin(), rows_.end(), parameter_row);
    // A row that this hardware type does not list is ignored without a signal.
    if (it == rows_.end())
        return;
    const int row = static_cast<int>(it - rows_.begin());
    // Announces the whole row, columns 0 to 2, as the model does not track which cells a code
    // affects.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int CParameterTableModel::ParameterRowAt(int list_row) const
{
    return list_row >= 0 && list_row < static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(list_row)]
                                                                      : -1;
}

int CParameterTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CParameterTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !block_ ? 0 : static_cast<int>(std::size(kParameterColumnTitles));
}

bool CParameterTableModel::IsLockedRow(int parameter_row) const
{
    return igr_locked_ &&
           (parameter_row == vlk::param_row::kFactorI2 || parameter_row == vlk::param_row::kTimeI2);
}

QVariant CParameterTableModel::data(const QModelIndex& index, int role) const
{
    const int row = ParameterRowAt(index.row());
    // A list row out of range has come back as -1 and ends here too.
    if (!block_ || row < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(vlk::ParameterViewCell(calc_, *block_, row, index.column()));
    case kRowNumberRole:
        return row;
    case Qt::BackgroundRole:
        return IsLockedRow(row) ? QVariant(kLockedBackground) : QVariant();
    case Qt::ForegroundRole:
        return IsLockedRow(row) ? QVariant(kLockedText) : QVariant();
    default:
        return {};
    }
}

QVariant CParameterTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(std::size(kParameterColumnTitles)))
        return {};
    return QString::fromStdString(vlk::ZekResources().String(kParameterColumnTitles[section]));
}

}  // namespace zek
