#pragma once
// The parameter view: a parameter set as its table of settings, under a
// coloured bar that tells where the set lives (blue the relay, yellow a PC
// file, green the handheld). It closes only after the save prompt of a
// changed set. GUI thread only.

#include <span>

#include "views/row_editor.h"
#include "views/view.h"

class QFrame;
class QLabel;

namespace vlk {
class CSeparatorListCtrl;
}

namespace zek {

class CParameterTableModel;
class CZEKDoc;

class CViewParameter : public CView {
    Q_OBJECT
public:
    explicit CViewParameter(CDocument& document, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    bool CanClose() override;
    QSize sizeHint() const override;

    vlk::CSeparatorListCtrl& list() const { return *list_; }
    CParameterTableModel& table() const { return *table_; }

    static constexpr std::uint32_t kListId = 1042;

private:
    static std::span<const CCommandRow<CViewParameter>> Rows();
    void ShowCurve();
    void PrintTable();
    void ExportCsv();
    bool HasBlock() const { return has_block_; }
    void EditSelectedRow();
    void ApplyEdit(const CRowEdit& edit);
    void FirstBuild();
    void BuildRows();
    void ShowBar();
    CZEKDoc& set() const;

    QFrame* bars_[3];
    vlk::CSeparatorListCtrl* list_;
    QLabel* note_;  // why the table is empty, after a read that failed
    CParameterTableModel* table_;
    bool has_block_ = false;
};

}  // namespace zek
