/*
 * Shows the trip values of its document in a table, with a note below when values were dropped.
 * OnInitialUpdate has the document refresh itself, and BuildRows fills or clears the table
 * whenever the document signals ViewUpdateNeeded. Printing and CSV export read the document
 * directly, not the table.
 */
#include "views/view_ausloesewerte.h"

#include <QLabel>
#include <QVBoxLayout>

#include "commands/command_ids.h"
#include "documents/texts.h"
#include "documents/zek_doc_ausloesewerte.h"
#include "lang/zek_texts.h"
#include "model/set_tables.h"
#include "models/trip_table_model.h"
#include "ui/control_id.h"
#include "ui/separator_list_ctrl.h"
#include "views/place_bar.h"
#include "views/print_export.h"

namespace zek {
namespace {

constexpr std::uint32_t kBarId = 1111;

}  // namespace

// The document must be a CZEKDocAusloesewerte: the methods cast to it with static_cast, which
// checks nothing at run time.
CViewAusloesewerte::CViewAusloesewerte(CDocument& document, QWidget* parent)
    : CView(document, parent), list_(new vlk::CSeparatorListCtrl(this)), table_(new CTripTableModel(this)),
      note_(new QLabel(Text(vlk::zek_text::kTripValuesDropped), this))
{
    AnswerFrom(*this, Rows());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(MakePlaceBar(kBarId, SetPlace::Relay, this));
    vlk::SetControlId(list_, kListId);
    list_->setModel(table_);
    list_->SetHighlightMode(static_cast<int>(vlk::HighlightMode::AllColumns));
    list_->SetGridLines(true, false);
    list_->SetShowSelectionAlways(true);
    list_->setAccessibleName(document.title());
    layout->addWidget(list_, 1);
    note_->setWordWrap(true);
    note_->setMargin(4);
    note_->hide();
    layout->addWidget(note_);
    // Keeps the list's accessible name in step with a title that changes later.
    connect(&document, &CDocument::TitleChanged, list_, &QWidget::setAccessibleName);
    connect(static_cast<CZEKDoc*>(&document), &CZEKDoc::ViewUpdateNeeded, this, &CViewAusloesewerte::BuildRows);
}

QSize CViewAusloesewerte::sizeHint() const
{
    return {330, 290};
}

std::span<const CCommandRow<CViewAusloesewerte>> CViewAusloesewerte::Rows()
{
    // Static, because the returned span only points to the rows. The export has HasValues as its
    // condition; printing has none and tests for values itself.
    static const CCommandRow<CViewAusloesewerte> rows[] = {
        {cmd::kPrint, &CViewAusloesewerte::PrintTable},
        {cmd::kCsvExport, &CViewAusloesewerte::ExportCsv, &CViewAusloesewerte::HasValues},
    };
    return rows;
}

bool CViewAusloesewerte::HasValues() const
{
    return static_cast<const CZEKDocAusloesewerte&>(document()).has_values();
}

void CViewAusloesewerte::ExportCsv()
{
    const auto& trip = static_cast<const CZEKDocAusloesewerte&>(document());
    SaveCsv(vlk::TripCsv(vlk::CParaCalc(), trip.record(), trip.hardware_type(), trip.range_type()), window());
}

void CViewAusloesewerte::PrintTable()
{
    const auto& trip = static_cast<const CZEKDocAusloesewerte&>(document());
    if (trip.has_values())
        Print(TripViewRowsToPrint(trip.record(), trip.hardware_type(), trip.range_type()), window());
}

void CViewAusloesewerte::OnInitialUpdate()
{
    static_cast<CZEKDocAusloesewerte&>(document()).Refresh();
}

void CViewAusloesewerte::BuildRows()
{
    const auto& trip = static_cast<const CZEKDocAusloesewerte&>(document());
    // Set before the test for values, so the note can also appear above an otherwise empty view.
    note_->setVisible(trip.values_dropped());
    if (!trip.has_values()) {
        table_->Clear();
        return;
    }
    table_->Show(trip.record(), trip.hardware_type(), trip.range_type());
    // Set after each filling, so widths the user has dragged go back to 200 and 100 with the next
    // update.
    list_->setColumnWidth(0, 200);
    list_->setColumnWidth(1, 100);
}

}  // namespace zek
