#include "views/compare_window.h"

#include <QHeaderView>

#include "lang/zek_texts.h"
#include "models/compare_table_model.h"
#include "ui/separator_list_ctrl.h"

namespace zek {

CCompareWindow::CCompareWindow(const vlk::dt_parameter& first, const QString& first_name,
                               const vlk::dt_parameter& second, const QString& second_name, QWidget* parent)
    : QMdiSubWindow(parent),
      list_(new vlk::CSeparatorListCtrl),
      table_(new CCompareTableModel(first, second, first_name, second_name, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdString(vlk::ZekResources().FormatString(
        vlk::zek_text::kCompareTitle, {first_name.toStdString(), second_name.toStdString()})));
    list_->setModel(table_);
    list_->SetGridLines(true, false);
    list_->SetColourMode(vlk::ColourMode::RowBoth);
    list_->horizontalHeader()->setDefaultSectionSize(170);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->horizontalHeader()->setTextElideMode(Qt::ElideMiddle);
    list_->setAccessibleName(windowTitle());
    setWidget(list_);
    resize(560, 300);
}

}  // namespace zek
