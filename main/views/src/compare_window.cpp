/*
 * Shows two parameter blocks side by side in one MDI window. The constructor builds the table
 * model from both blocks and their names and gives it to the list. FitHeadings then hands the
 * model names shortened to the column widths, once at the end of the constructor and again
 * whenever a column is resized.
 */
#include "views/compare_window.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>

#include <algorithm>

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
    connect(list_->horizontalHeader(), &QHeaderView::sectionResized, this, &CCompareWindow::FitHeadings);
    list_->setAccessibleName(windowTitle());
    setWidget(list_);
    resize(560, 300);
    FitHeadings();
}

// Each set's heading is cut in the middle to its column, so that the file
// names stay in sight (Qt's header only clips).
void CCompareWindow::FitHeadings()
{
    const QHeaderView& header = *list_->horizontalHeader();
    const QFontMetrics metrics(header.font());
    const int margins = 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    const auto fitted = [&](const QString& name, int column) {
        // A 170 pixel column with a header margin of 4 leaves 170 - 8 = 162 for the name; a column
        // narrower than its margins gives 0 instead of a negative width.
        return metrics.elidedText(name, Qt::ElideMiddle, std::max(header.sectionSize(column) - margins, 0));
    };
    table_->SetShownNames(fitted(table_->first_name(), 1), fitted(table_->second_name(), 2));
}

}  // namespace zek
