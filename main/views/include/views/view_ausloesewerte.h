#pragma once
// The view of the relay's last trip record, read anew from the relay at
// each update. GUI thread only.

#include <span>

#include "views/view.h"

class QLabel;

namespace vlk {
class CSeparatorListCtrl;
}

namespace zek {

class CTripTableModel;

class CViewAusloesewerte : public CView {
    Q_OBJECT
public:
    explicit CViewAusloesewerte(CDocument& document, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    QSize sizeHint() const override;
    vlk::CSeparatorListCtrl& list() const { return *list_; }

    static constexpr std::uint32_t kListId = 1041;

private:
    static std::span<const CCommandRow<CViewAusloesewerte>> Rows();
    void PrintTable();
    void ExportCsv();
    bool HasValues() const;
    void BuildRows();

    vlk::CSeparatorListCtrl* list_;
    CTripTableModel* table_;
    QLabel* note_;  // why the rows are empty, when they went
};

}  // namespace zek
