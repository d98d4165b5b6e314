#pragma once
// The table of a parameter set as the parameter view shows it: the rows of
// its hardware type in their order, three columns (name, value, pick-up)
// from CParaCalc, each row's number in Qt::UserRole, and the I>> rows grey
// while the I>> stage may not be changed. GUI thread only.

#include <QAbstractTableModel>

#include <vector>

#include "model/para_calc.h"
#include "model/parameter_block.h"

namespace zek {

// The parameter table's column titles ("Parameter", "Wert", "Anregewert");
// the trip values table has the first two, the compare table the first,
// and the printed tables have them too.
inline constexpr std::uint32_t kParameterColumnTitles[] = {1456, 1457, 1458};

class CParameterTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CParameterTableModel(QObject* parent = nullptr);

    // The block to show (not owned; null shows no rows and no columns), and
    // whether the I>> rows are locked.
    void Show(const vlk::dt_parameter* block, bool igr_locked);
    // Formats one row again after its codes changed.
    void RefreshRow(int parameter_row);
    // The parameter-table row number of a list row, -1 for none.
    int ParameterRowAt(int list_row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static constexpr int kRowNumberRole = Qt::UserRole;

private:
    bool IsLockedRow(int parameter_row) const;

    vlk::CParaCalc calc_;
    const vlk::dt_parameter* block_ = nullptr;
    std::vector<int> rows_;
    bool igr_locked_ = true;
};

}  // namespace zek
