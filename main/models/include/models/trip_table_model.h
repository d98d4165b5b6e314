#pragma once
// The table of the relay's last trip as the trip values view shows it: the
// rows of the hardware type (a rule line between the causes and the
// currents, its first column the single-rule marker), two columns (name,
// value), currents scaled with the given range type. GUI thread only.

#include <QAbstractTableModel>

#include <vector>

#include "model/para_calc.h"
#include "model/trip_values.h"

namespace zek {

class CTripTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CTripTableModel(QObject* parent = nullptr);

    void Show(const vlk::TripValueRecord& record, std::int32_t hardware_type, std::int32_t range_type);
    // No rows; the columns stay once they were shown.
    void Clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    vlk::CParaCalc calc_;
    vlk::TripValueRecord record_{};
    std::int32_t range_type_ = 7;
    std::vector<int> rows_;
    bool has_columns_ = false;
};

}  // namespace zek
