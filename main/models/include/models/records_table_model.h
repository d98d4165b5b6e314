#pragma once
// The settings records as the records window lists them, newest first: time
// (local, with its offset), user, operation, result, bay, PC file. A long
// list comes page by page: while the last page was full, a view that
// scrolls to the end asks for more (fetchMore), which the window's
// callback answers with AppendRecords. GUI thread only.

#include <QAbstractTableModel>

#include <functional>
#include <vector>

#include "records/record.h"

namespace zek {

class CRecordsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CRecordsTableModel(QObject* parent = nullptr);

    // The first page; more to come when it is full (more).
    void SetRecords(std::vector<records::Record> list, bool more = false);
    void AppendRecords(std::vector<records::Record> list, bool more);
    // Asked for the next page; the model asks once until it comes.
    void SetFetcher(std::function<void()> fetch) { fetch_ = std::move(fetch); }
    const std::vector<records::Record>& records() const { return records_; }
    const records::Record& RecordAt(int row) const { return records_[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    std::vector<records::Record> records_;
    std::function<void()> fetch_;
    bool more_ = false;
    bool fetching_ = false;
};

// The words the program shows for an operation and a result.
QString OperationText(records::Operation operation);
QString ResultText(records::Result result);

}  // namespace zek
