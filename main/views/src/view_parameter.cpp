/*
 * Shows the parameter block of one set as a table, under a bar for the place it lives in, and lets
 * its rows be edited, printed, exported and drawn as a curve. Whether the block is at hand or
 * arrives later, both paths meet in FirstBuild, which sets has_block_; until then edits and prints
 * do nothing. An activated row goes through its dialog to ApplyEdit, which marks the set changed,
 * updates the range, refreshes the touched rows and then notifies the document. CanClose relies on
 * that changed mark.
 */
#include "views/view_parameter.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "commands/command_ids.h"
#include "documents/texts.h"
#include "documents/zek_doc.h"
#include "documents/zek_doc_ausloesewerte.h"
#include "lang/zek_texts.h"
#include "model/set_tables.h"
#include "models/parameter_table_model.h"
#include "ui/control_id.h"
#include "ui/separator_list_ctrl.h"
#include "views/curve_window.h"
#include "views/place_bar.h"
#include "views/print_export.h"
#include "views/row_editor.h"
#include "views/save_prompt.h"

namespace zek {
namespace {

// The bars along the top, by where the set lives.
struct CBar {
    std::uint32_t id;
    SetPlace place;
};
// The position here is also the index into bars_, both when building and when showing, so bars_
// needs a slot for each entry.
constexpr CBar kBars[] = {{1110, SetPlace::Palm}, {1109, SetPlace::Relay}, {1108, SetPlace::Pc}};

constexpr int kColumnWidth = 125;
// One past the last parameter row, 11, so it stands for no row when nothing is selected.
constexpr int kNoRow = 12;

// "  ZEK" for the first family, " QOL1" for the second, "  ZEK?" otherwise.
QString FamilySuffix(std::int32_t hardware_type)
{
    if (hardware_type >= 1 && hardware_type <= 4)
        return "  ZEK";
    if (hardware_type == 6 || hardware_type == 10)
        return " QOL1";
    return "  ZEK?";
}

}  // namespace

CViewParameter::CViewParameter(CDocument& document, QWidget* parent)
    : CView(document, parent), list_(new vlk::CSeparatorListCtrl(this)), note_(new QLabel(this)),
      table_(new CParameterTableModel(this))
{
    AnswerFrom(*this, Rows());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (std::size_t i = 0; i < std::size(kBars); ++i) {
        bars_[i] = MakePlaceBar(kBars[i].id, kBars[i].place, this);
        bars_[i]->hide();
        layout->addWidget(bars_[i]);
    }
    vlk::SetControlId(list_, kListId);
    list_->setModel(table_);
    list_->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    list_->SetHighlightMode(static_cast<int>(vlk::HighlightMode::AllColumns));
    list_->SetGridLines(true, false);
    list_->SetColourMode(vlk::ColourMode::RowBoth);
    // The edited row stays marked while its dialog has the focus and after
    // it, wherever the focus went.
    list_->SetShowSelectionAlways(true);
    list_->setAccessibleName(document.title());
    note_->setWordWrap(true);
    note_->setMargin(4);
    note_->hide();
    layout->addWidget(note_);
    layout->addWidget(list_, 1);
    // A read that fails after a block has arrived only stores its text: the table stays and the
    // note remains hidden.
    connect(&set(), &CZEKDoc::ReadFailed, this, [this](const QString& note) {
        note_->setText(note);
        note_->setVisible(!has_block_);
    });
    connect(list_, &QAbstractItemView::activated, this, &CViewParameter::EditSelectedRow);
    connect(&set(), &CZEKDoc::ViewUpdateNeeded, this, &CViewParameter::BuildRows);
    connect(&set(), &CZEKDoc::ParametersArrived, this, &CViewParameter::FirstBuild);
    // Queued, so the frame closes from the event loop and not while the document is still inside
    // the code that sent the signal.
    connect(&set(), &CZEKDoc::CloseRequested, this, [this] {
        if (QWidget* frame = parentWidget())
            frame->close();
    }, Qt::QueuedConnection);
    connect(&document, &CDocument::TitleChanged, list_, &QWidget::setAccessibleName);
}

CZEKDoc& CViewParameter::set() const
{
    // The cast is unchecked: this view must be built with a CZEKDoc.
    return static_cast<CZEKDoc&>(document());
}

QSize CViewParameter::sizeHint() const
{
    return {3 * kColumnWidth + 30, 290};
}

// A block at hand is shown at once; one from the relay when it arrives.
void CViewParameter::OnInitialUpdate()
{
    if (set().GetParameters())
        FirstBuild();
}

// Only this first build marks the set unchanged.
void CViewParameter::FirstBuild()
{
    // Must come before BuildRows, which does nothing while this is false.
    has_block_ = true;
    note_->hide();
    set().SetTitle(set().title() + FamilySuffix(set().parameters().hardware_type));
    BuildRows();
    ShowBar();
    set().MarkChanged(false);
}

void CViewParameter::BuildRows()
{
    // An update can be asked for before a block has come. The second argument is true when
    // igr_permission is not given.
    if (has_block_)
        table_->Show(&set().parameters(), !set().state().igr_permission);
}

void CViewParameter::ShowBar()
{
    // The places in kBars differ, so at most one bar shows; a set from elsewhere shows none.
    for (std::size_t i = 0; i < std::size(kBars); ++i)
        bars_[i]->setVisible(kBars[i].place == set().place());
}

std::span<const CCommandRow<CViewParameter>> CViewParameter::Rows()
{
    // Static, because the returned span only points at the rows.
    static const CCommandRow<CViewParameter> rows[] = {
        {cmd::kCurve, &CViewParameter::ShowCurve, &CViewParameter::HasBlock},
        {cmd::kPrint, &CViewParameter::PrintTable},
        {cmd::kCsvExport, &CViewParameter::ExportCsv, &CViewParameter::HasBlock},
    };
    return rows;
}

void CViewParameter::ExportCsv()
{
    // Has no test for a block of its own, unlike PrintTable, and so depends on the HasBlock
    // condition in its command row.
    SaveCsv(vlk::ParameterCsv(vlk::CParaCalc(), set().parameters()), window());
}

void CViewParameter::PrintTable()
{
    const PrintRows rows = has_block_ ? ParameterViewRowsToPrint(set().set_name().toStdString(),
                                                                 set().title().toStdString(), set().parameters())
                                      : PrintRows{};
    if (!rows.empty())
        Print(rows, window());
}

// The curve opens beside the table, in the same area.
void CViewParameter::ShowCurve()
{
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    if (!area)
        return;
    auto* curve = new CCurveWindow(set());
    curve->setWindowIcon(frame->windowIcon());  // the set's own icon
    area->addSubWindow(curve);
    curve->show();
}

// A double-click or Enter on a row edits it with its dialog.
void CViewParameter::EditSelectedRow()
{
    if (!has_block_)
        return;
    // With no current row the index gives -1, which becomes kNoRow. Otherwise the shown position
    // is translated into a parameter row.
    const int shown_row = list_->currentIndex().row();
    const int row = shown_row >= 0 ? table_->ParameterRowAt(shown_row) : kNoRow;
    const std::optional<CRowEdit> edit =
        EditParameterRow(this, set().parameters(), row, set().state().igr_permission);
    if (edit)
        ApplyEdit(*edit);
}

void CViewParameter::ApplyEdit(const CRowEdit& edit)
{
    CProgramState& state = set().state();
    if (edit.changed)
        set().MarkChanged(true);
    if (edit.range_changed) {
        set().SetRangeType(edit.new_range);
        // The relay's own range scales its trip currents too.
        if (set().place() == SetPlace::Relay) {
            // Stored before Refresh, so that an open trip document redraws with the new range.
            state.trip_range_type = edit.new_range;
            if (state.trip_document)
                state.trip_document->Refresh();
        }
    }
    for (const int refreshed : edit.refresh_rows)
        table_->RefreshRow(refreshed);
    // Last, so listeners find the range and the rows already up to date.
    if (edit.changed)
        set().NotifyEdited();
}

bool CViewParameter::CanClose()
{
    if (!set().IsChanged())
        return true;
    switch (AskToSave(this)) {
    case SaveAnswer::Save:
        // A save that fails keeps the view open.
        return set().Save();
    case SaveAnswer::DontSave:
        set().MarkChanged(false);
        // With the mark cleared, a second call returns true without asking again.
        return true;
    case SaveAnswer::Cancel:
        break;
    }
    return false;
}

}  // namespace zek
