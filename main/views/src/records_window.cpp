/*
 * Shows stored records in a filtered, paged list and, for the chosen one, its as-found and as-left
 * values beside an editable bay and note. The store is reached only through tasks posted to the
 * worker, which send their answers back to the window as queued calls. A new filter or a refresh
 * raises the query number, and ShowList discards the list of an older number, so a late answer
 * cannot replace a newer list. Selection changes and model resets both end in ShowChosen, which
 * fills or empties the detail part.
 */
#include "views/records_window.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "documents/texts.h"
#include "models/compare_table_model.h"
#include "models/records_table_model.h"
#include "records/record_sets.h"
#include "records/record_text.h"
#include "records/recorder.h"
#include "ui/message_box.h"
#include "ui/separator_list_ctrl.h"
#include "views/print_export.h"

namespace zek {
namespace {

using namespace vlk::zek_text;

// The order is that of the operation filter's entries after "all"; CurrentFilter turns the chosen
// index back into an operation through this array.
constexpr records::Operation kOperations[] = {records::Operation::Read, records::Operation::Write,
                                              records::Operation::FetchFromFile, records::Operation::StoreToFile,
                                              records::Operation::TripValues};

std::string Bytes(const QString& text)
{
    return text.toStdString();
}

QString Shown(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The field has no parent yet; it gets one when BuildFilters puts it into the grid.
QLineEdit* FilterField(std::uint32_t label)
{
    auto* field = new QLineEdit;
    field->setAccessibleName(Text(label));
    field->setClearButtonEnabled(true);
    return field;
}

}  // namespace

// The widgets made here have no parent until BuildFilters and BuildDetail lay them out. The filter
// fields are created in BuildFilters, so that must run before Refresh, which reads them.
CRecordsWindow::CRecordsWindow(QWidget* parent)
    : QMdiSubWindow(parent),
      worker_(std::make_unique<records::RecordsWorker>()),
      model_(new CRecordsTableModel(this)),
      list_(new QTableView),
      blocks_(new vlk::CSeparatorListCtrl),
      device_(new QLabel),
      bay_(new QLineEdit),
      note_(new QPlainTextEdit),
      apply_(new QPushButton(Text(kRecordsApply))),
      print_(new QPushButton(Text(kRecordsPrint)))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Text(kRecordsTitle));
    list_->setModel(model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->verticalHeader()->hide();
    list_->setWordWrap(false);
    list_->setColumnWidth(0, 190);  // "2027-01-02 09:00:00 +01:00"; measuring 100,000 rows would cost more
    list_->setAccessibleName(Text(kRecordsTitle));
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CRecordsWindow::ShowChosen);
    // Qt clears the selection on a model reset without emitting selectionChanged, so the reset has
    // to be watched as well, or the detail would keep showing a record that is gone.
    connect(model_, &QAbstractItemModel::modelReset, this, &CRecordsWindow::ShowChosen);
    // The next page starts at the number of rows already loaded and keeps the current query
    // number, so it is appended only if no refresh came in between.
    model_->SetFetcher([this] { Query(static_cast<std::size_t>(model_->rowCount())); });

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(list_);
    splitter->addWidget(BuildDetail());
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->addWidget(BuildFilters());
    layout->addWidget(splitter, 1);
    setWidget(body);
    resize(900, 620);
    ShowChosen();
    Refresh();
}

CRecordsWindow::~CRecordsWindow()
{
    // Posted tasks capture this window, so the worker is destroyed first, while the other members
    // still exist.
    worker_.reset();  // the answers still on their way are dropped with the window
}

QWidget* CRecordsWindow::BuildFilters()
{
    bay_filter_ = FilterField(kRecordsBay);
    set_filter_ = FilterField(kRecordsSet);
    user_filter_ = FilterField(kRecordsUser);
    from_filter_ = FilterField(kRecordsFrom);
    until_filter_ = FilterField(kRecordsUntil);
    search_ = FilterField(kRecordsSearch);
    operation_filter_ = new QComboBox;
    operation_filter_->setAccessibleName(Text(kRecordsOperation));
    operation_filter_->addItem(Text(kRecordsAll));
    for (const records::Operation operation : kOperations)
        operation_filter_->addItem(OperationText(operation));
    auto* refresh = new QPushButton(Text(kRecordsRefresh));
    csv_ = new QPushButton(Text(kRecordsCsv));
    connect(refresh, &QPushButton::clicked, this, &CRecordsWindow::Refresh);
    connect(csv_, &QPushButton::clicked, this, &CRecordsWindow::ExportCsv);
    for (QLineEdit* field : {bay_filter_, set_filter_, user_filter_, from_filter_, until_filter_, search_})
        connect(field, &QLineEdit::textChanged, this, &CRecordsWindow::Refresh);
    // Connected after the entries are added: the first addItem moves the index from -1 to 0 and
    // would otherwise start a query before the window is built.
    connect(operation_filter_, &QComboBox::currentIndexChanged, this, &CRecordsWindow::Refresh);

    auto* filters = new QWidget;
    auto* grid = new QGridLayout(filters);
    grid->setContentsMargins(0, 0, 0, 0);
    const std::pair<std::uint32_t, QWidget*> fields[] = {
        {kRecordsBay, bay_filter_},   {kRecordsSet, set_filter_},       {kRecordsUser, user_filter_},
        {kRecordsOperation, operation_filter_}, {kRecordsFrom, from_filter_}, {kRecordsUntil, until_filter_},
        {kRecordsSearch, search_},
    };
    int i = 0;
    for (const auto& [label, field] : fields) {
        auto* name = new QLabel(Text(label));
        name->setBuddy(field);
        // Two fields share a row, each with its label on the left: field 3 goes to row 1, columns
        // 2 and 3. After seven fields i is 7, which puts the buttons in row 3, column 3, beside
        // the last field.
        grid->addWidget(name, i / 2, (i % 2) * 2);
        grid->addWidget(field, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(refresh);
    buttons->addWidget(csv_);
    grid->addLayout(buttons, i / 2, 3);
    return filters;
}

QWidget* CRecordsWindow::BuildDetail()
{
    blocks_->SetGridLines(true, false);
    blocks_->SetColourMode(vlk::ColourMode::RowBoth);
    blocks_->horizontalHeader()->setDefaultSectionSize(170);
    blocks_->horizontalHeader()->setStretchLastSection(true);
    blocks_->setAccessibleName(Text(kRecordsAsFound) + " / " + Text(kRecordsAsLeft));
    device_->setWordWrap(true);
    device_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bay_->setAccessibleName(Text(kRecordsTitle) + ": " + Text(kRecordsBay));
    note_->setAccessibleName(Text(kRecordsTitle) + ": " + Text(kRecordsNote));
    connect(apply_, &QPushButton::clicked, this, &CRecordsWindow::ApplyBayAndNote);
    connect(print_, &QPushButton::clicked, this, &CRecordsWindow::PrintReport);

    auto* side = new QWidget;
    auto* form = new QFormLayout(side);
    form->addRow(device_);
    form->addRow(Text(kRecordsBay), bay_);
    form->addRow(Text(kRecordsNote), note_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(apply_);
    buttons->addWidget(print_);
    form->addRow(buttons);
    auto* detail = new QWidget;
    auto* h = new QHBoxLayout(detail);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(blocks_, 3);
    h->addWidget(side, 2);
    return detail;
}

records::Filter CRecordsWindow::CurrentFilter() const
{
    records::Filter filter;
    filter.bay = Bytes(bay_filter_->text());
    filter.set_name = Bytes(set_filter_->text());
    filter.user = Bytes(user_filter_->text());
    filter.search = Bytes(search_->text());
    // Both bounds are local times turned into UTC milliseconds. An end text of ten characters, the
    // length of "2027-01-02", counts as a date without a time and is moved on by 24 * 3600 * 1000
    // = 86,400,000 ms; a longer text is taken to the moment typed. An end that cannot be parsed
    // leaves the filter's upper bound as it was.
    filter.since_utc_ms = records::ParseLocalTime(Bytes(from_filter_->text()));
    // "Bis" names the last day that counts: the list ends at its end.
    if (const auto until = records::ParseLocalTime(Bytes(until_filter_->text())))
        filter.until_utc_ms = until_filter_->text().trimmed().size() == 10 ? *until + 24LL * 3600 * 1000 : *until;
    // Index 0 is "all" and sets no operation; entry 2 gives kOperations[1], which is Write.
    if (const int i = operation_filter_->currentIndex(); i > 0)
        filter.operation = kOperations[i - 1];
    return filter;
}

void CRecordsWindow::Refresh()
{
    // Raised before the query is posted, so that answers still under way, further pages included,
    // no longer match.
    ++latest_query_;
    Query(0);
}

void CRecordsWindow::Query(std::size_t offset)
{
    const std::uint64_t query = latest_query_;
    records::Filter filter = CurrentFilter();
    filter.limit = kPage;
    filter.offset = offset;
    // The task gets copies of the query number and filter, because the fields may change before it
    // runs. Widgets are left to the queued call, which runs in the window's own thread.
    worker_->Post([this, query, filter](records::Recorder& recorder) {
        std::string reason;
        if (filter.offset == 0)
            recorder.Flush(reason);  // what waits in the spool is listed too once it can be stored
        std::vector<records::Record> list;
        const records::Status s = recorder.store().List(filter, list);
        QMetaObject::invokeMethod(
            this, [this, query, offset = filter.offset, list = std::move(list), failure = s.message]() mutable {
                ShowList(query, offset, std::move(list), failure);
            },
            Qt::QueuedConnection);
    });
}

void CRecordsWindow::ShowList(std::uint64_t query, std::size_t offset, std::vector<records::Record> list,
                              const std::string& failure)
{
    ++answered_;
    if (query == latest_query_) {
        // A full page is taken to mean that more may follow. If the total is an exact multiple of
        // kPage, one further query returns an empty page and ends the paging.
        const bool more = list.size() == kPage;
        if (offset > 0) {
            model_->AppendRecords(std::move(list), more);
        } else {
            // The id is copied before SetRecords, since Chosen points into the records about to be
            // replaced. Afterwards the row with the same id is selected again, wherever it now
            // stands; if it is not on the first page, nothing is selected.
            const QString chosen = Chosen() ? QString::fromStdString(Chosen()->id) : QString();
            model_->SetRecords(std::move(list), more);
            for (int row = 0; row < model_->rowCount(); ++row) {
                if (QString::fromStdString(model_->RecordAt(row).id) == chosen)
                    list_->selectRow(row);
            }
        }
        if (!failure.empty())
            ShowFailure(failure);
    }
    // Emitted for outdated answers too, in step with answered_, so each query's answer is counted.
    emit Answered();
}

void CRecordsWindow::ShowFailure(const std::string& reason)
{
    const QString text = QString::fromStdString(vlk::ZekResources().FormatString(kRecordsUnreadable, {reason}));
    vlk::ShowMessage(this, {kRecordsUnreadable, text, {}});
}

// The pointer leads into the model and must not be kept beyond the next change of its records;
// null means that no row is selected.
const records::Record* CRecordsWindow::Chosen() const
{
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : &model_->RecordAt(rows.front().row());
}

void CRecordsWindow::ShowChosen()
{
    const records::Record* r = Chosen();
    for (QWidget* w : std::initializer_list<QWidget*>{bay_, note_, apply_, print_})
        w->setEnabled(r != nullptr);
    // The view still uses the old model here. deleteLater puts off its end until control is back
    // in the event loop, by which time blocks_ has another model or none.
    if (compared_)
        compared_->deleteLater();
    compared_ = nullptr;
    if (!r) {
        blocks_->setModel(nullptr);
        device_->clear();
        bay_->clear();
        note_->clear();
        return;
    }
    compared_ = new CCompareTableModel(records::FoundSet(*r), records::LeftSet(*r), Text(kRecordsAsFound),
                                       Text(kRecordsAsLeft), this);
    blocks_->setModel(compared_);
    const std::string device = vlk::ZekResources().FormatString(
        kRecordsDevice, {r->device_label, std::to_string(r->device_version), std::to_string(r->hardware_type),
                         r->library, r->port});
    device_->setText(QString::fromStdString(records::LocalTimeText(*r)) + ", " + Shown(r->user) + "@" +
                     Shown(r->host) + "\n" + Shown(device) + "\n" + OperationText(r->operation) + ": " +
                     ResultText(r->result) + (r->message.empty() ? QString() : " (" + Shown(r->message) + ")"));
    bay_->setText(Shown(r->bay));
    note_->setPlainText(Shown(r->note));
}

void CRecordsWindow::ApplyBayAndNote()
{
    const records::Record* r = Chosen();
    if (!r)
        return;
    // Copied because the selection and the list can change before the task runs.
    const std::string id = r->id, bay = Bytes(bay_->text()), note = Bytes(note_->toPlainText());
    worker_->Post([this, id, bay, note](records::Recorder& recorder) {
        records::Status s = recorder.store().SetBay(id, bay);
        // The note is written only once the bay is stored. If the note then fails, the bay stays
        // changed, and the Refresh that follows in either case shows what the store holds.
        if (s.ok())
            s = recorder.store().SetNote(id, note);
        QMetaObject::invokeMethod(
            this, [this, failure = s.message] {
                if (!failure.empty())
                    ShowFailure(failure);
                Refresh();
            },
            Qt::QueuedConnection);
    });
}

void CRecordsWindow::PrintReport()
{
    if (const records::Record* r = Chosen())
        Print(AsLeftReportRows(*r), window());
}

// The whole list as the filters narrow it, not only the pages shown.
void CRecordsWindow::ExportCsv()
{
    // Unlike Query, this sets neither limit nor offset and leaves them as the filter has them by
    // default.
    const records::Filter filter = CurrentFilter();
    worker_->Post([this, filter](records::Recorder& recorder) {
        std::vector<records::Record> list;
        const records::Status s = recorder.store().List(filter, list);
        // The CSV text is built in the capture, thus still in the worker's task, and only saving
        // it is left to the window. The answer carries no query number: an export once asked for
        // is delivered even if the filters change meanwhile.
        QMetaObject::invokeMethod(
            this, [this, csv = records::RecordsCsv(list), failure = s.message] {
                ++answered_;
                if (failure.empty())
                    SaveCsv(csv, window());
                else
                    ShowFailure(failure);
                emit Answered();
            },
            Qt::QueuedConnection);
    });
}

}  // namespace zek
