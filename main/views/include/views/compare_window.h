#pragma once
// Two parameter sets side by side in a child window, the rows in which they
// differ marked, each set's column headed by its name (cut in the middle to
// the column, whole as tool tip). A snapshot: it shows the sets as they were
// when it was opened. GUI thread only.

#include <QMdiSubWindow>

#include "model/parameter_block.h"

namespace vlk {
class CSeparatorListCtrl;
}

namespace zek {

class CCompareTableModel;

class CCompareWindow : public QMdiSubWindow {
    Q_OBJECT
public:
    CCompareWindow(const vlk::dt_parameter& first, const QString& first_name, const vlk::dt_parameter& second,
                   const QString& second_name, QWidget* parent = nullptr);

    CCompareTableModel& table() const { return *table_; }

private:
    void FitHeadings();

    vlk::CSeparatorListCtrl* list_;
    CCompareTableModel* table_;
};

}  // namespace zek
