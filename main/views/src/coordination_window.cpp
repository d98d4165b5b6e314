/*
 * Lets the user line up several sets, give each its current ratio and a margin, and see at once
 * whether they grade. sets_ and ratios_ run in parallel: an index means the same set in both, and
 * each change must touch both. Such a change ends in BuildList, where the list must show it, and
 * in Recompute, which makes picture_ anew. The view, the table, the printout, the PDF and the CSV
 * all take their content from picture_, so they agree with each other. Ratios are also kept in the
 * registry under the set's name, to be found again when the set is next added.
 */
#include "views/coordination_window.h"

#include <QBuffer>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "documents/program_state.h"
#include "documents/texts.h"
#include "lang/zek_texts.h"
#include "model/set_tables.h"
#include "platform/registry.h"
#include "ui/file_chooser.h"
#include "ui/message_box.h"
#include "ui/modal.h"

namespace zek {
namespace {

using namespace vlk::zek_text;

constexpr const char* kRatiosKey = "Software\\VLK\\ZEK\\Coordination";
constexpr double kMaxMargin = 10.0;  // s

// A stored ratio is parsed before it is used: one that does not parse counts as none, and AddSet
// then asks for it. The set's name is the key, so sets with equal names share one stored ratio.
QString StoredRatio(const QString& name)
{
    vlk::RegistryKey key;
    std::string ratio;
    if (vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, kRatiosKey, false, key) != vlk::RegStatus::Ok ||
        key.ReadString(name.toStdString(), ratio) != vlk::RegStatus::Ok)
        return {};
    double scale = 0;
    return vlk::ParseCurrentScale(ratio, scale) == vlk::ScaleParse::Ok ? QString::fromStdString(ratio) : QString();
}

// No value stands for a ratio that was left out or cannot be parsed. Recompute keeps it in its
// place in the list of scales, so that the positions still match the sets.
std::optional<double> ScaleOf(const QString& ratio)
{
    double scale = 0;
    if (ratio.isEmpty() || vlk::ParseCurrentScale(ratio.toStdString(), scale) != vlk::ScaleParse::Ok)
        return std::nullopt;
    return scale;
}

std::uint32_t RefusalText(vlk::ScaleParse result)
{
    switch (result) {
    case vlk::ScaleParse::NotPositive:
        return kCoordRatioNotPositive;
    case vlk::ScaleParse::OutOfRange:
        return kCoordRatioOutOfRange;
    // AskRatio calls this only after a failed parse, so what is left here is text that is not a
    // number.
    default:
        return kCoordRatioNotANumber;
    }
}

QPushButton* Button(std::uint32_t text, QWidget* parent)
{
    auto* button = new QPushButton(Text(text), parent);
    // The text's id is the object name, as for the toolbar actions, so a button can be found
    // whatever language its caption is in.
    button->setObjectName(QString::number(text));
    return button;
}

}  // namespace

CCoordinationView::CCoordinationView(const CCoordinationPicture& picture, QWidget* parent)
    : QWidget(parent), picture_(picture)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setAccessibleName(Text(kCoordTitle));
    setMinimumSize(280, 240);
}

void CCoordinationView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The picture is drawn again from picture_ at each paint; 8 pixels on every side stay free as
    // a border.
    PaintCoordination(painter, rect().adjusted(8, 8, -8, -8), picture_);
}

// Builds the widgets first, connects their signals next and adds the sets last. Adding a set may
// open the ratio dialog, so with unknown ratios the constructor runs modal dialogs before it
// returns.
CCoordinationWindow::CCoordinationWindow(const std::vector<CCoordinatedSet>& sets, CCoordinationSource source,
                                         CProgramEvents& events, QWidget* parent)
    : QMdiSubWindow(parent),
      source_(std::move(source)),
      list_(new QListWidget),
      margin_(new QDoubleSpinBox),
      view_(new CCoordinationView(picture_)),
      table_(new QTableWidget),
      add_menu_(new QMenu(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Text(kCoordTitle));

    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QToolBar(body);
    const auto tool = [tools](std::uint32_t text) {
        QAction* action = tools->addAction(Text(text));
        action->setObjectName(QString::number(text));
        return action;
    };
    connect(tool(kCurvePrint), &QAction::triggered, this, &CCoordinationWindow::Print);
    connect(tool(kCurvePdf), &QAction::triggered, this, &CCoordinationWindow::ChoosePdf);
    connect(tool(kCoordCsv), &QAction::triggered, this, &CCoordinationWindow::ChooseCsv);
    layout->addWidget(tools);

    auto* side = new QWidget;
    auto* side_layout = new QVBoxLayout(side);
    side_layout->setContentsMargins(4, 4, 4, 4);
    auto* order = new QLabel(Text(kCoordOrder), side);
    order->setWordWrap(true);
    order->setBuddy(list_);
    side_layout->addWidget(order);
    list_->setAccessibleName(Text(kCoordOrder));
    list_->setDragDropMode(QAbstractItemView::InternalMove);
    list_->setTextElideMode(Qt::ElideMiddle);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    side_layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    QPushButton* up = Button(kCoordUp, side);
    QPushButton* down = Button(kCoordDown, side);
    buttons->addWidget(up);
    buttons->addWidget(down);
    side_layout->addLayout(buttons);
    auto* edits = new QHBoxLayout;
    QPushButton* add = Button(kCoordAdd, side);
    add->setMenu(add_menu_);
    QPushButton* remove = Button(kCoordRemove, side);
    QPushButton* ratio = Button(kCoordRatio, side);
    edits->addWidget(add);
    edits->addWidget(remove);
    edits->addWidget(ratio);
    side_layout->addLayout(edits);
    auto* margin_label = new QLabel(Text(kCoordMargin), side);
    margin_label->setBuddy(margin_);
    margin_->setAccessibleName(Text(kCoordMargin));
    // Range and start value are set before valueChanged is connected below, so setting them up
    // does not start a Recompute.
    margin_->setRange(0.01, kMaxMargin);
    margin_->setDecimals(2);
    margin_->setSingleStep(0.05);
    margin_->setValue(0.3);
    side_layout->addWidget(margin_label);
    side_layout->addWidget(margin_);

    side->setMaximumWidth(320);
    auto* upper = new QSplitter(Qt::Horizontal);
    upper->addWidget(side);
    upper->addWidget(view_);
    upper->setStretchFactor(1, 1);
    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(upper);
    table_->setAccessibleName(Text(kCoordVerdict));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setTextElideMode(Qt::ElideMiddle);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    split->addWidget(table_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    setWidget(body);

    connect(up, &QPushButton::clicked, this, [this] { MoveCurrent(-1); });
    connect(down, &QPushButton::clicked, this, [this] { MoveCurrent(1); });
    connect(remove, &QPushButton::clicked, this, &CCoordinationWindow::RemoveCurrent);
    connect(ratio, &QPushButton::clicked, this, &CCoordinationWindow::EditCurrentRatio);
    connect(add_menu_, &QMenu::aboutToShow, this, &CCoordinationWindow::FillAddMenu);
    connect(margin_, &QDoubleSpinBox::valueChanged, this, &CCoordinationWindow::Recompute);
    // A drag inside the list moves only the items; this is how sets_ and ratios_ learn of the new
    // order.
    connect(list_->model(), &QAbstractItemModel::rowsMoved, this, &CCoordinationWindow::TakeListOrder);
    // A set edited elsewhere in the program changes its curves, so the whole picture is worked out
    // again.
    connect(&events, &CProgramEvents::SetChanged, this, &CCoordinationWindow::Recompute);

    for (const CCoordinatedSet& set : sets)
        AddSet(set);
    resize(900, 640);
}

// Takes a set into the list once; a second request for the same set does nothing. The ratio comes
// from the registry or else from the user. After a cancelled or refused entry the set is added all
// the same with an empty ratio, which the list shows as "?" and EditCurrentRatio can fill in
// later.
void CCoordinationWindow::AddSet(const CCoordinatedSet& set)
{
    if (std::find(sets_.begin(), sets_.end(), set) != sets_.end())
        return;
    QString ratio = StoredRatio(set.name);
    if (ratio.isEmpty() && AskRatio(set, ratio))
        StoreRatio(set, ratio);
    sets_.push_back(set);
    ratios_ << ratio;
    BuildList();
    Recompute();
}

void CCoordinationWindow::RemoveCurrent()
{
    const int row = list_->currentRow();
    if (row < 0 || row >= int(sets_.size()))
        return;
    sets_.erase(sets_.begin() + row);
    ratios_.removeAt(row);
    BuildList();
    // The selection stays on the same row, or moves to the new last one: removing row 2 of three
    // sets selects min(2, 1) = 1. Removing the only set gives -1, which selects nothing.
    list_->setCurrentRow(std::min(row, int(sets_.size()) - 1));
    Recompute();
}

void CCoordinationWindow::MoveCurrent(int by)
{
    const int row = list_->currentRow();
    const int to = row + by;
    // The row needs its own check: with nothing selected it is -1, and moving down by 1 would give
    // a target of 0 that passes the other two.
    if (row < 0 || to < 0 || to >= int(sets_.size()))
        return;
    std::swap(sets_[row], sets_[to]);
    ratios_.swapItemsAt(row, to);
    BuildList();
    // BuildList makes new items and so loses the selection. Selecting the moved set again lets
    // repeated clicks carry the same set further.
    list_->setCurrentRow(to);
    Recompute();
}

void CCoordinationWindow::EditCurrentRatio()
{
    const int row = list_->currentRow();
    if (row < 0 || row >= int(sets_.size()))
        return;
    QString ratio = ratios_[row];
    // ratio is written only when AskRatio succeeds, so a cancelled or refused entry leaves the old
    // ratio in use and in the registry.
    if (!AskRatio(sets_[row], ratio))
        return;
    ratios_[row] = ratio;
    StoreRatio(sets_[row], ratio);
    BuildList();
    list_->setCurrentRow(row);
    Recompute();
}

// Asks for a set's ratio, with the passed one as the text to start from. True only for an entry
// that parses; ratio then holds it as typed, without the spaces around it. A refused entry is
// explained in a message and ends the question, it is not asked again.
bool CCoordinationWindow::AskRatio(const CCoordinatedSet& set, QString& ratio)
{
    QInputDialog dialog(this);
    dialog.setWindowTitle(Text(kCoordRatio).remove("..."));
    dialog.setLabelText(FormattedText(kCoordRatioPrompt, set.name));
    dialog.setTextValue(ratio);
    if (vlk::RunModal(dialog) != QDialog::Accepted)
        return false;
    const QString typed = dialog.textValue().trimmed();
    double scale = 0;
    const vlk::ScaleParse parsed = vlk::ParseCurrentScale(typed.toStdString(), scale);
    if (parsed != vlk::ScaleParse::Ok) {
        const std::uint32_t id = RefusalText(parsed);
        vlk::ShowMessage(this, {id, FormattedText(id, typed), {}, vlk::MessageButtons::Ok, vlk::MessageIcon::Warning});
        return false;
    }
    ratio = typed;
    return true;
}

// Keeps the ratio for later windows. A failure is only reported: the callers go on using the ratio
// in this window, whether or not it was stored.
void CCoordinationWindow::StoreRatio(const CCoordinatedSet& set, const QString& ratio)
{
    vlk::RegistryKey key;
    vlk::RegStatus status = vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, kRatiosKey, true, key);
    if (status == vlk::RegStatus::Ok)
        status = key.WriteString(set.name.toStdString(), ratio.toStdString());
    if (status == vlk::RegStatus::Ok)
        return;
    vlk::ShowMessage(this, {kCoordRatioNotStored, FormattedText(kCoordRatioNotStored, vlk::RegStatusText(status)), {},
                            vlk::MessageButtons::Ok, vlk::MessageIcon::Warning});
}

void CCoordinationWindow::BuildList()
{
    QSignalBlocker block(list_->model());
    list_->clear();
    for (std::size_t i = 0; i < sets_.size(); ++i) {
        // A set without a ratio is marked "?", so the user can see which one still needs an entry.
        const QString ratio = ratios_[int(i)].isEmpty() ? QString("?") : ratios_[int(i)];
        auto* item = new QListWidgetItem(sets_[i].name + "  (" + ratio + ")", list_);
        item->setToolTip(sets_[i].name);
        item->setForeground(SetColour(i));
        // The set's index travels with its item when it is dragged; TakeListOrder reads the new
        // order from it.
        item->setData(Qt::UserRole, int(i));
    }
}

// After a drag the items carry their old indexes in their new order.
void CCoordinationWindow::TakeListOrder()
{
    // With sets A, B, C and C dragged to the top, the rows carry 2, 0, 1, and reading the old
    // lists in that order gives C, A, B. The new lists are built apart, because the old indexes
    // hold only while sets_ and ratios_ are unchanged.
    std::vector<CCoordinatedSet> sets;
    QStringList ratios;
    for (int row = 0; row < list_->count(); ++row) {
        const int old = list_->item(row)->data(Qt::UserRole).toInt();
        sets.push_back(sets_[old]);
        ratios << ratios_[old];
    }
    sets_ = std::move(sets);
    ratios_ = ratios;
    // Read before BuildList clears the list. BuildList also numbers the items 0, 1, 2 again,
    // without which the next drag would be read against outdated indexes.
    const int current = list_->currentRow();
    BuildList();
    list_->setCurrentRow(current);
    Recompute();
}

// Makes picture_ anew from the sets' present blocks, their ratios and the margin, then refreshes
// the table and the view. The rows are graded only with two or more sets on a common axis;
// otherwise picture_ keeps an error text and no rows, so the table shows just its header.
void CCoordinationWindow::Recompute()
{
    picture_ = {};
    picture_.margin = margin_->value();
    std::vector<std::optional<double>> scales;
    for (std::size_t i = 0; i < sets_.size(); ++i) {
        const auto block = source_.block_of(sets_[i]);
        // A set whose block is not to be had is left out of the picture but stays in sets_. Set,
        // ratio and scale are added together below, so their positions match even when the picture
        // holds fewer sets than the list.
        if (!block)
            continue;
        picture_.sets.push_back({sets_[i].name.toStdString(), vlk::TrippingCurvesOf(*block), 1});
        picture_.ratios << ratios_[int(i)];
        scales.push_back(ScaleOf(ratios_[int(i)]));
    }
    picture_.axis = vlk::ResolveAxis(picture_.sets, scales);
    // This comes before the check of the axis, so that a lone set without a ratio is told that two
    // sets are needed, not that its ratio is missing.
    if (picture_.sets.size() < 2) {
        picture_.axis = {false, {}, Text(kCoordNeedsTwo).toStdString()};
    } else if (!picture_.axis.ok) {
        // The first set without a scale is the one named in the message; its position in scales is
        // also its position in picture_.sets.
        const auto missing = std::find(scales.begin(), scales.end(), std::nullopt) - scales.begin();
        const QString name = QString::fromStdString(picture_.sets[missing].name);
        picture_.axis.error = FormattedText(kCoordNoRatio, name).toStdString();
    } else {
        picture_.rows = vlk::GradeSets(picture_.sets, {picture_.margin});
    }
    FillTable();
    view_->update();
}

void CCoordinationWindow::FillTable()
{
    const QStringList header = GradeTableHeader(picture_);
    // clear() takes the header texts away with the cells, so they are set again at each filling.
    table_->clear();
    table_->setColumnCount(int(header.size()));
    table_->setHorizontalHeaderLabels(header);
    table_->setRowCount(int(picture_.rows.size()));
    for (int r = 0; r < int(picture_.rows.size()); ++r) {
        const vlk::GradeRow& row = picture_.rows[r];
        // Only these two verdicts tint the row; a pair that was not compared stays plain, since it
        // has not been found to fail.
        const bool fails =
            row.verdict == vlk::GradeVerdict::MarginShort || row.verdict == vlk::GradeVerdict::UpstreamFirst;
        const QStringList cells = GradeTableCells(picture_, row);
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The table elides long texts in the middle, so the tooltip carries the full one.
            item->setToolTip(cells[c]);
            if (fails)
                item->setBackground(QColor(255, 210, 210));
            table_->setItem(r, c, item);
        }
    }
    // The set names take the room that the other columns leave.
    QHeaderView& columns = *table_->horizontalHeader();
    for (int c = 0; c < table_->columnCount(); ++c)
        columns.setSectionResizeMode(c, c < 2 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
}

void CCoordinationWindow::FillAddMenu()
{
    // The menu is filled each time it is about to open, so it follows the candidates and the sets
    // already taken. The action's lambda holds its own copy of the set, because the loop's
    // reference is gone by the time the action is chosen.
    add_menu_->clear();
    for (const CCoordinatedSet& set : source_.candidates()) {
        if (std::find(sets_.begin(), sets_.end(), set) == sets_.end())
            connect(add_menu_->addAction(set.name), &QAction::triggered, this, [this, set] { AddSet(set); });
    }
}

// Draws the page into memory and writes it to the file in one go. QSaveFile replaces the target
// only at commit(), so a failed write leaves an existing file as it was. The reason goes to why,
// which may be null.
bool CCoordinationWindow::SavePdf(const QString& path, QString* why) const
{
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        // The page is laid out in fixed pixel sizes, so the PDF uses the screen's resolution to
        // keep lines, gaps and text in proportion. It must be set before the painter starts and
        // the page size is read.
        writer.setResolution(logicalDpiX());
        writer.setTitle(Text(kCoordTitle));
        QPainter painter(&writer);
        const QSize page = writer.pageLayout().paintRectPixels(writer.resolution()).size();
        PaintCoordinationPage(painter, QRect(QPoint(0, 0), page), picture_,
                              QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm"));
    }
    // By here the inner block has ended, and with it first the painter and then the writer, which
    // completes the PDF data in the buffer.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(pdf.data()) == pdf.size() && file.commit())
        return true;
    if (why)
        *why = file.errorString();
    return false;
}

// Writes the same header and cells as the table on screen, in the same order; while there is an
// error instead of rows, the file holds just the header. The file is replaced and failures are
// told as in SavePdf.
bool CCoordinationWindow::SaveCsv(const QString& path, QString* why) const
{
    const auto line = [](const QStringList& cells) {
        std::vector<std::string> fields;
        for (const QString& cell : cells)
            fields.push_back(cell.toStdString());
        return vlk::CsvLine(fields);
    };
    std::string csv = line(GradeTableHeader(picture_));
    for (const vlk::GradeRow& row : picture_.rows)
        csv += line(GradeTableCells(picture_, row));
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(csv.data(), qint64(csv.size())) == qint64(csv.size()) &&
        file.commit())
        return true;
    if (why)
        *why = file.errorString();
    return false;
}

void CCoordinationWindow::Print()
{
    // Screen resolution for the same reason as in SavePdf: the page's pixel sizes would shrink on
    // a printer's finer grid.
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer, this);
    if (vlk::RunModal(dialog) != QDialog::Accepted)
        return;
    QPainter painter(&printer);
    const QSize page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    PaintCoordinationPage(painter, QRect(QPoint(0, 0), page), picture_,
                          QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm"));
}

void CCoordinationWindow::ChoosePdf()
{
    ChooseAndSave(Text(kCurvePdf), "PDF (*.pdf)", "pdf", &CCoordinationWindow::SavePdf);
}

void CCoordinationWindow::ChooseCsv()
{
    ChooseAndSave(Text(kCoordCsv), "CSV (*.csv)", "csv", &CCoordinationWindow::SaveCsv);
}

// The common path of both exports: asks for the file, then calls the given member function to
// write it. An empty choice means the user cancelled and ends quietly; only a failed save brings
// up the message.
void CCoordinationWindow::ChooseAndSave(const QString& caption, const QString& filter, const QString& suffix,
                                        Saver save)
{
    vlk::CFileChoice choice;
    choice.mode = vlk::FileChoiceMode::Save;
    choice.caption = QString(caption).remove("...");
    choice.filters = {filter};
    choice.default_suffix = suffix;
    const QStringList chosen = vlk::ChooseFiles(this, choice);
    QString why;
    if (!chosen.isEmpty() && !(this->*save)(chosen.front(), &why))
        ReportNotSaved(chosen.front(), why);
}

void CCoordinationWindow::ReportNotSaved(const QString& path, const QString& why)
{
    const QString text = QString::fromStdString(
        vlk::ZekResources().FormatString(kFileNotSaved, {path.toStdString(), why.toStdString()}));
    vlk::ShowMessage(this, {kFileNotSaved, text, {}});
}

}  // namespace zek
