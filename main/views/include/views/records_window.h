#pragma once
// The records window (Relais > Protokoll...): the settings records newest
// first, narrowed by bay, set, user, date range, operation and a search;
// the chosen record's blocks as found and as left side by side with the
// differing rows marked (the compare window's view), its device and
// result; its bay and note edited there; the as-left report through the
// print driver; the list as CSV.
//
// Threads: the window lives on the GUI thread; every query and change of
// the store runs on the window's records thread (records::RecordsWorker),
// whose answers come back as queued calls. An answer to an older query
// than the latest is dropped. The destructor joins that thread first.

#include <QMdiSubWindow>

#include <cstdint>
#include <memory>

#include "records/record.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace records {
class RecordsWorker;
}
namespace vlk {
class CSeparatorListCtrl;
}

namespace zek {

class CRecordsTableModel;
class CCompareTableModel;

class CRecordsWindow : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CRecordsWindow(QWidget* parent = nullptr);
    ~CRecordsWindow() override;

    // The records a page holds: the first page of a long list is shown at
    // once, the rest as the list is scrolled.
    static constexpr std::size_t kPage = 500;

    // The list again with the filters as they stand.
    void Refresh();

    CRecordsTableModel& list_model() const { return *model_; }
    QTableView& list() const { return *list_; }
    // The compare view of the chosen record; null while none is chosen.
    CCompareTableModel* compared() const { return compared_; }
    QLineEdit& bay_field() const { return *bay_; }
    QPlainTextEdit& note_field() const { return *note_; }
    QPushButton& apply_button() const { return *apply_; }
    QPushButton& print_button() const { return *print_; }
    QPushButton& csv_button() const { return *csv_; }
    // How many queries and changes have been answered (for tests, which
    // wait for a step to be answered).
    int answered() const { return answered_; }

signals:
    void Answered();

private:
    QWidget* BuildFilters();
    QWidget* BuildDetail();
    records::Filter CurrentFilter() const;
    // Lists a page of the records (offset 0: the list anew) on the records
    // thread; its answer comes to ShowList.
    void Query(std::size_t offset);
    void ShowList(std::uint64_t query, std::size_t offset, std::vector<records::Record> list,
                  const std::string& failure);
    void ShowChosen();
    // "The records cannot be read (reason)."
    void ShowFailure(const std::string& reason);
    void ApplyBayAndNote();
    void PrintReport();
    void ExportCsv();
    const records::Record* Chosen() const;

    std::unique_ptr<records::RecordsWorker> worker_;
    CRecordsTableModel* model_;
    QTableView* list_;
    QLineEdit* bay_filter_;
    QLineEdit* set_filter_;
    QLineEdit* user_filter_;
    QLineEdit* from_filter_;
    QLineEdit* until_filter_;
    QComboBox* operation_filter_;
    QLineEdit* search_;
    vlk::CSeparatorListCtrl* blocks_;
    CCompareTableModel* compared_ = nullptr;
    QLabel* device_;
    QLineEdit* bay_;
    QPlainTextEdit* note_;
    QPushButton* apply_;
    QPushButton* print_;
    QPushButton* csv_;
    std::uint64_t latest_query_ = 0;
    int answered_ = 0;
};

}  // namespace zek
