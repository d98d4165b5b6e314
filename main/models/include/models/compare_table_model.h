#pragma once
// Two parameter sets side by side: the rows of the first set's hardware
// type, its value and the second's, the rows that differ in bold on a
// tinted background (and Qt::UserRole true). GUI thread only.

#include <QAbstractTableModel>

#include <vector>

#include "model/set_tables.h"

namespace zek {

class CCompareTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    CCompareTableModel(const vlk::dt_parameter& first, const vlk::dt_parameter& second, QString first_name,
                       QString second_name, QObject* parent = nullptr);

    int DifferingRows() const;
    // The headings of the sets' columns as shown (cut to their width); the
    // tool tips keep the whole names.
    void SetShownNames(const QString& first, const QString& second);
    const QString& first_name() const { return first_name_; }
    const QString& second_name() const { return second_name_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<vlk::ComparedRow> rows_;
    QString first_name_;
    QString second_name_;
    QString first_shown_;
    QString second_shown_;
};

}  // namespace zek
