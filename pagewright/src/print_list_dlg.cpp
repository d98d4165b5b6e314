/*
 * Shows a list of print rows in a modal dialog and turns what the list holds into print jobs, a
 * preview or a text file. The constructor builds the captions and controls, fills the list from
 * the rows and last restores the stored column widths and window placement. The output actions
 * read the table back from the list rather than from the original rows, so the widths on screen go
 * into the output. NewJob joins that table with a page setup and the two caption blocks kept since
 * construction. Ending the dialog leads through done(), which stores widths and placement for the
 * next opening.
 */
#include "pagewright/print_list_dlg.h"

#include <QDateTime>
#include <QFrame>
#include <QGuiApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "lang/pagewright_texts.h"
#include "pagewright/driver_module.h"
#include "pagewright/driver_texts.h"
#include "pagewright/preview_frame.h"
#include "pagewright/print_config_dlg.h"
#include "pagewright/print_job.h"
#include "pagewright/printer_chooser.h"
#include "platform/registry.h"
#include "ui/control_id.h"
#include "ui/file_chooser.h"
#include "ui/modal.h"
#include "ui/separator_list_ctrl.h"
#include "ui/window_placement.h"

namespace vlk {
namespace {

using namespace pagewright_text;

// Upper bound for the column count a row may ask for, since that count becomes an index into
// column_texts.
constexpr int kMaxColumns = 10;
constexpr int kColumnWidth = 150;
constexpr std::uint32_t kListId = 1000;
constexpr std::uint32_t kTitleId = 1002;
constexpr std::uint32_t kHeadingId = 1003;
constexpr std::uint32_t kVersionId = 1004;
constexpr std::uint32_t kDateId = 1005;
constexpr std::uint32_t kLineId = 1010;
constexpr const char* kPlacementValue = "WindowPlacement";
constexpr double kPreviewShare = 0.8;  // of the screen, where the preview is not maximised

// Values of dt_print_data::row_kind as FillList understands them; a row with another value adds no
// line to the list.
enum RowKind { kDataRow = 0, kSingleRule = 1, kDoubleRule = 2, kBlankRow = 3 };

struct Button {
    std::uint32_t id;
    void (CPrintListDlg::*handler)();
};

// The placement is stored per application name, while the column widths go by settings_name, so
// the two can lie under different keys.
std::string PlacementKey(const std::string& application_name)
{
    return "Software\\VLK\\" + application_name + "\\PAGEWRIGHT";
}

QLabel* AddLabel(QWidget* parent, std::uint32_t id, const std::string& text)
{
    auto* label = new QLabel(QString::fromStdString(text), parent);
    SetControlId(label, id);
    return label;
}

// The header's alignment value also holds vertical flags, which the mask removes: AlignRight |
// AlignVCenter gives Right. A variant without a value converts to 0 and ends as Left.
CellAlignment CellAlignmentOf(const QVariant& alignment)
{
    const int horizontal = alignment.toInt() & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignRight)
        return CellAlignment::Right;
    if (horizontal & Qt::AlignHCenter)
        return CellAlignment::Centre;
    return CellAlignment::Left;
}

}  // namespace

CPrintListDlg::CPrintListDlg(const std::list<dt_print_data>& rows, CPrintDialogSetup setup, QWidget* parent)
    : QDialog(parent),
      setup_(std::move(setup)),
      list_(new CSeparatorListCtrl(this)),
      model_(new CSeparatorListModel(list_))
{
    // An empty list still gives a dialog: the captions then come from a default-constructed row,
    // and FillList adds no columns.
    const dt_print_data first = rows.empty() ? dt_print_data{} : rows.front();
    const std::string version_line = VersionLine(setup_.driver_version);
    // The time is taken once, here. The label and the closing block share this text, so print and
    // export carry the moment of opening, not that of the output.
    const std::string date_line =
        DriverFormat(kPrintDate,
                     {DriverLocale().toString(QDateTime::currentDateTime(), QLocale::LongFormat).toStdString()})
            .toStdString();
    title_block_ = TitleBlock(first.title);
    closing_block_ = ClosingBlock(first.second_heading, version_line, date_line);

    setWindowTitle(DriverString(kPrintCaption) + QString::fromStdString(first.title));
    list_->setModel(model_);
    SetControlId(list_, kListId);
    list_->setAccessibleName(DriverDialogText(kDialogPrintList, kListId));
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    SetControlId(line, kLineId);

    auto* grid = new QGridLayout(this);
    grid->addWidget(AddLabel(this, kTitleId, first.title), 0, 0);
    grid->addWidget(list_, 1, 0);
    grid->addWidget(AddLabel(this, kHeadingId, first.second_heading), 2, 0);
    grid->addWidget(AddLabel(this, kVersionId, version_line), 3, 0);
    grid->addWidget(AddLabel(this, kDateId, date_line), 4, 0);
    // The line spans all five rows of column 1 and so parts the list and captions from the buttons
    // in column 2.
    grid->addWidget(line, 0, 1, 5, 1);
    auto* buttons = new QVBoxLayout;
    // The order here is the order from top to bottom. Cancel has to stay last, because the stretch
    // is added just before it.
    const Button kButtons[] = {{1008, &CPrintListDlg::OnPrinterSetup}, {1006, &CPrintListDlg::OnPrint},
                               {1009, &CPrintListDlg::OnPageSetup},    {1007, &CPrintListDlg::OnPreview},
                               {1017, &CPrintListDlg::OnExport},       {kIdCancel, &CPrintListDlg::reject}};
    for (const Button& b : kButtons) {
        auto* button = new QPushButton(DriverDialogText(kDialogPrintList, b.id), this);
        SetControlId(button, b.id);
        // Push buttons in a QDialog are auto-default, so without this the Enter key could press
        // one of them, such as Print.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.handler);
        // The stretch takes up the spare height, which keeps Cancel at the bottom edge while the
        // others stay at the top.
        if (b.id == kIdCancel)
            buttons->addStretch(1);
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, 0, 2, 5, 1);
    // Only the list's row and column stretch, so added window height goes to the list and added
    // width to the column it shares with the captions.
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    setSizeGripEnabled(true);
    resize(640, 420);

    // The list has to be filled first: RestoreState asks for as many widths as the model has
    // columns, which would be none before this call.
    FillList(rows);
    RestoreState();
}

CPrintListDlg::~CPrintListDlg() = default;

int CPrintListDlg::Run()
{
    return RunModal(*this);
}

// The first row supplies the column count and the headings. It also goes through the loop below
// like the others, so it becomes a line of the list only if its own kind is one of the four.
void CPrintListDlg::FillList(const std::list<dt_print_data>& rows)
{
    model_->DeleteAllItems();
    if (rows.empty())
        return;
    const dt_print_data& first = rows.front();
    // A count of 12 becomes 10 and a negative one 0; with 0 no column is made.
    const int columns = std::clamp(first.column_count, 0, kMaxColumns);
    for (int c = 0; c < columns; ++c) {
        model_->InsertColumn(c, QString::fromStdString(first.column_texts[static_cast<std::size_t>(c)]));
        list_->setColumnWidth(c, kColumnWidth);
    }
    for (const dt_print_data& row : rows) {
        switch (row.row_kind) {
        case kDataRow: {
            const int item = model_->InsertItem(-1, QString::fromStdString(row.column_texts[0]));
            // Starts at 1 because InsertItem has already set the text of column 0.
            for (int c = 1; c < columns; ++c)
                model_->SetItemText(item, c, QString::fromStdString(row.column_texts[static_cast<std::size_t>(c)]));
            break;
        }
        case kSingleRule:
            model_->InsertSeparator(-1, 0);
            break;
        case kDoubleRule:
            model_->InsertSeparator(-1, 1);
            break;
        case kBlankRow:
            // A blank row is an ordinary item with a single space in its first two cells, so it
            // counts as a row but not as a separator.
            model_->SetItemText(model_->InsertItem(-1, " "), 1, " ");
            break;
        default:
            break;
        }
    }
}

// Takes a snapshot by value. The widths come from the view, where the user may have dragged them;
// headings, alignments and texts come from the model. Separators keep their texts and are marked
// by the flag.
CPrintTable CPrintListDlg::CurrentTable() const
{
    CPrintTable table;
    for (int c = 0; c < model_->columnCount(); ++c)
        table.columns.push_back({model_->headerData(c, Qt::Horizontal).toString().toStdString(), list_->columnWidth(c),
                                 CellAlignmentOf(model_->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole))});
    for (int r = 0; r < model_->rowCount(); ++r) {
        CPrintRow row;
        row.separator = list_->IsSeparator(r);
        for (int c = 0; c < model_->columnCount(); ++c)
            row.texts.push_back(model_->Text(r, c).toStdString());
        table.rows.push_back(std::move(row));
    }
    return table;
}

void CPrintListDlg::RestoreState()
{
    const auto widths = LoadColumnWidths(setup_.settings_name, model_->columnCount());
    for (std::size_t c = 0; c < widths.size(); ++c) {
        // A column without a stored width keeps the one FillList gave it.
        if (widths[c])
            list_->setColumnWidth(static_cast<int>(c), *widths[c]);
    }
    RegistryKey profile;
    std::string text;
    // The value is read only if the key could be opened. Without a key, a value or a text that
    // parses, the size set in the constructor stays.
    if (RegistryKey::Open(RegHive::CurrentUser, PlacementKey(setup_.application_name), false, profile) !=
            RegStatus::Ok ||
        profile.ReadString(kPlacementValue, text) != RegStatus::Ok)
        return;
    if (const auto placement = ParsePlacement(QString::fromStdString(text)))
        ApplyPlacement(*this, *placement);
}

// Counterpart of RestoreState: the same two places, but the placement key is opened with true
// here. If it cannot be opened, the placement is dropped without a message and the widths have
// already been handed over.
void CPrintListDlg::SaveState() const
{
    std::vector<int> widths;
    for (int c = 0; c < model_->columnCount(); ++c)
        widths.push_back(list_->columnWidth(c));
    SaveColumnWidths(setup_.settings_name, widths);
    RegistryKey profile;
    if (RegistryKey::Open(RegHive::CurrentUser, PlacementKey(setup_.application_name), true, profile) ==
        RegStatus::Ok)
        profile.WriteString(kPlacementValue, FormatPlacement(PlacementOf(*this)).toStdString());
}

// QDialog ends through this function, so the state is stored whatever the result. It is saved
// before the base class hides the window, while the placement is still that of the open dialog.
void CPrintListDlg::done(int result)
{
    SaveState();
    QDialog::done(result);
}

// Escape and the window's close button arrive here too. They report kIdCancel instead of
// QDialog::Rejected, which is 0.
void CPrintListDlg::reject()
{
    done(kIdCancel);
}

std::unique_ptr<CPrintJob> CPrintListDlg::NewJob(const CPrintConfig& config) const
{
    return std::make_unique<CPrintJob>(CurrentTable(), config, CPrintJob::CCaptions{title_block_, closing_block_},
                                       QString::fromStdString(setup_.application_name));
}

// The answer needs no check: the choice stays in the shared printer that the other actions use.
// The page limit of 1 has no effect in Setup mode.
void CPrintListDlg::OnPrinterSetup()
{
    ChoosePrinter(this, ApplicationPrinter(), {PrinterDialogMode::Setup, 1});
}

void CPrintListDlg::OnPrint()
{
    // The setup is loaded anew at each click, so a default saved in the meantime is used.
    NewJob(LoadPrintConfig(setup_.settings_name, PagewrightResources()))->RunPrint(this, ApplicationPrinter());
}

void CPrintListDlg::OnPageSetup()
{
    std::unique_ptr<CPrintJob> job = NewJob(LoadPrintConfig(setup_.settings_name, PagewrightResources()));
    CPrintConfigDlg dialog(job->config(), setup_.settings_name, CPrintConfigDlg::Use::FromPrintDialog, this);
    const CPrintConfigDlg::Outcome outcome = dialog.Run();
    if (outcome == CPrintConfigDlg::Outcome::Closed)
        return;
    // The edited setup goes into this job only; nothing here stores it, so the next Print or
    // Preview starts from the stored one again.
    job->SetConfig(dialog.config());
    if (outcome == CPrintConfigDlg::Outcome::Preview)
        StartPreview(std::move(job));
    else
        job->RunPrint(this, ApplicationPrinter());
}

void CPrintListDlg::OnPreview()
{
    StartPreview(NewJob(LoadPrintConfig(setup_.settings_name, PagewrightResources())));
}

void CPrintListDlg::StartPreview(std::unique_ptr<CPrintJob> job)
{
    // Layout comes first: if it fails, an open preview stays as it is and the new job is
    // discarded.
    if (!job->LayoutForPrinter(this, ApplicationPrinter()))
        return;
    EndPreview();
    // The job has to be in its place before the frame is made, since the frame is built from it.
    // PrintFromPreview later prints this same job.
    preview_job_ = std::move(job);
    preview_ = std::make_unique<CMyFrameWnd>(*preview_job_, ApplicationPrinter());
    connect(preview_.get(), &CMyFrameWnd::Closed, this, &CPrintListDlg::EndPreview);
    connect(preview_.get(), &CMyFrameWnd::PrintRequested, this, &CPrintListDlg::PrintFromPreview);
    // A size of its own for desktops that do not maximise it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        preview_->resize(screen->availableSize() * kPreviewShare);
    preview_->showMaximized();
}

// release() empties preview_ at once, so a second call finds nothing to end. The job stays in
// preview_job_.
void CPrintListDlg::EndPreview()
{
    // Called from the frame's own close: it goes once the event is done.
    if (preview_)
        preview_.release()->deleteLater();
}

void CPrintListDlg::PrintFromPreview()
{
    if (preview_job_)
        preview_job_->RunPrint(this, ApplicationPrinter());
}

void CPrintListDlg::OnExport()
{
    CFileChoice choice;
    choice.mode = FileChoiceMode::Save;
    choice.folder = QString::fromStdString(setup_.export_data.export_directory);
    choice.file_name = QString::fromStdString(setup_.export_data.export_file_name);
    choice.filters = FileFilters(DriverString(kTextFileFilter));
    choice.default_suffix = "txt";
    const QStringList files = ChooseFiles(this, choice);
    // An empty list means the user cancelled; no setup is loaded and no file written.
    if (files.isEmpty())
        return;
    const CPrintConfig config = LoadPrintConfig(setup_.settings_name, PagewrightResources());
    // The file's parts follow in this order: page header, title block, table, page footer, closing
    // block.
    const std::string text =
        ExportFileText(config.page_header, title_block_, CurrentTable(), config.page_footer, closing_block_);
    if (!WriteExportFile(files.front().toStdString(), text))
        ShowDriverMessage(this, kCannotCreateFile, DriverString(kCannotCreateFile));
}

}  // namespace vlk
