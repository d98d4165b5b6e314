/*
 * Compares two parameter sets once, in the constructor, and serves the resulting rows to a Qt view
 * as text, a difference flag, a tint and a bold font. The rows stay as they are afterwards, so
 * this model needs the two blocks only during construction. Each set has a full name for the tool
 * tip and a shown one for the heading; SetShownNames replaces just the latter.
 */
#include "models/compare_table_model.h"

#include <QColor>
#include <QFont>

#include <algorithm>

#include "lang/zek_texts.h"
#include "models/parameter_table_model.h"

namespace zek {
namespace {

// The name of the hardware type's row, as the hardware-type dialog calls it.
constexpr std::uint32_t kHardwareDialog = 173;

const QColor kDifferingBackground(255, 228, 196);

}  // namespace

// The shown names copy the members, because the arguments have been moved from by then. This
// relies on first_name_ and second_name_ being declared before them.
CCompareTableModel::CCompareTableModel(const vlk::dt_parameter& first, const vlk::dt_parameter& second,
                                       QString first_name, QString second_name, QObject* parent)
    : QAbstractTableModel(parent),
      rows_(vlk::CompareSets(vlk::CParaCalc(), first, second, vlk::ZekResources().Dialog(kHardwareDialog, 0))),
      first_name_(std::move(first_name)),
      second_name_(std::move(second_name)),
      first_shown_(first_name_),
      second_shown_(second_name_)
{
}

void CCompareTableModel::SetShownNames(const QString& first, const QString& second)
{
    // Unchanged names emit nothing, so a view that answers the signal by setting the same names
    // again starts no loop.
    if (first == first_shown_ && second == second_shown_)
        return;
    first_shown_ = first;
    second_shown_ = second;
    emit headerDataChanged(Qt::Horizontal, 1, 2);
}

int CCompareTableModel::DifferingRows() const
{
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const auto& r) { return r.differs; }));
}

int CCompareTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CCompareTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant CCompareTableModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= static_cast<int>(rows_.size()))
        return {};
    const vlk::ComparedRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole: {
        const std::string* cells[] = {&row.name, &row.first, &row.second};
        // The column is the index into the three texts, matching the 3 of columnCount: column 2
        // gives the second set's value.
        return QString::fromStdString(*cells[index.column()]);
    }
    case Qt::UserRole:
        return row.differs;
    case Qt::BackgroundRole:
        return row.differs ? QVariant(kDifferingBackground) : QVariant();
    case Qt::FontRole: {
        // An invalid QVariant leaves the view's own font in place.
        if (!row.differs)
            return {};
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    default:
        return {};
    }
}

QVariant CCompareTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A set's name may be cut in its heading; its tool tip is whole.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    switch (section) {
    case 0:
        return QString::fromStdString(vlk::ZekResources().String(kParameterColumnTitles[0]));
    case 1:
        return role == Qt::ToolTipRole ? first_name_ : first_shown_;
    case 2:
        return role == Qt::ToolTipRole ? second_name_ : second_shown_;
    default:
        return {};
    }
}

}  // namespace zek
