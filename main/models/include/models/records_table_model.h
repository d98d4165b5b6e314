#pragma once
// The settings records as the records window lists them, newest first: time
// (local, with its offset), user, operation, result, bay, PC file; the
// whole record in Qt::UserRole of column 0 (RecordAt). GUI thread only.

#include <QAbstractTableModel>

#include <vector>

#include "records/record.h"

namespace zek {

class CRecordsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CRecordsTableModel(QObject* parent = nullptr);

    void SetRecords(std::vector<records::Record> list);
    const std::vector<records::Record>& records() const { return records_; }
    const records::Record& RecordAt(int row) const { return records_[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<records::Record> records_;
};

// The words the program shows for an operation and a result.
QString OperationText(records::Operation operation);
QString ResultText(records::Result result);

}  // namespace zek
