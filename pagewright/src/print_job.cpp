/*
 * Lays out a table with a header and footer on pages and paints them, for a real printer or PDF
 * file as well as for the preview. Layout() measures the texts with the fonts of the target device
 * and fills layout_, from which the painting methods take their positions. It must therefore
 * succeed for the same device and paper before a page is painted. Printing and preview share this
 * state, and each lays out anew before it paints.
 */
#include "pagewright/print_job.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <climits>

#include "lang/pagewright_texts.h"
#include "pagewright/driver_texts.h"
#include "pagewright/printer_chooser.h"
#include "ui/file_chooser.h"

namespace vlk {
namespace {

using namespace pagewright_text;

const QColor kShade(210, 215, 226);
constexpr double kMillimetresPerInch = 25.4;
constexpr int kRowSpace = 4;     // above the text height of the table font
constexpr int kFooterSpace = 2;  // above the footer block

QFont PointFont(const std::string& family, int points)
{
    QFont font(QString::fromStdString(family));
    font.setPointSize(points);
    return font;
}

// Millimetres to dots, with the fraction cut off: 25 mm at 600 dots per inch is 15000 / 25.4 =
// 590.55, so 590.
int DeviceUnits(int millimetres, int dots_per_inch)
{
    return static_cast<int>(millimetres * dots_per_inch / kMillimetresPerInch);
}

int WrappedHeight(const QFontMetrics& metrics, int width, int alignment, const QString& text)
{
    // Wide margins can leave a width of zero or less, hence the minimum of 1. The height is
    // practically unlimited, so that the text is measured in full; half of INT_MAX keeps the
    // rectangle's arithmetic from overflowing.
    return metrics.boundingRect(QRect(0, 0, std::max(width, 1), INT_MAX / 2), alignment | Qt::TextWordWrap, text)
        .height();
}

// Qt wraps a line at its blanks only: a word longer than the line is
// broken into pieces that fit, each on a line of its own.
QString BreakLongWords(const QFontMetrics& metrics, int width, const QString& text)
{
    QString broken;
    QString piece;
    const auto flush = [&] {
        broken += piece;
        piece.clear();
    };
    // If three letters fit on a line, "abcdefg hi" becomes "abc\ndef\ng hi": a break goes in
    // before "d" and before "g", and the blank ends the word. Line breaks already in the text
    // count as blanks and pass through unchanged.
    for (const QChar c : text) {
        if (c.isSpace()) {
            flush();
            broken += c;
            continue;
        }
        // A single character wider than the line is still placed, because an empty piece is never
        // broken. Otherwise such a text would begin with an empty line.
        if (!piece.isEmpty() && metrics.horizontalAdvance(piece + c) > width) {
            flush();
            broken += '\n';
        }
        piece += c;
    }
    flush();
    return broken;
}

Qt::Alignment AlignmentOf(CellAlignment alignment)
{
    switch (alignment) {
    case CellAlignment::Left:
        return Qt::AlignLeft;
    case CellAlignment::Centre:
        return Qt::AlignHCenter;
    case CellAlignment::Right:
        return Qt::AlignRight;
    }
    // Reached only by a value outside the enumeration.
    return Qt::AlignLeft;
}

QString PageText(int page, int pages)
{
    return DriverFormat(kPageOf, {std::int64_t{page}, std::int64_t{pages}});
}

// The pages the printer dialog chose, in its order.
std::vector<int> ChosenPages(const QPrinter& printer, int pages)
{
    int from = 1;
    int to = pages;
    // Without a page range, or with no first page set, the whole document is chosen.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        // Needs at least one page, since std::clamp requires its lower bound not to exceed the
        // upper. With 5 pages, a range of 3 to 9 gives 3, 4, 5, and a range of 4 to 2 gives page 4
        // alone. A last page of 0 means up to the end.
        from = std::clamp(printer.fromPage(), 1, pages);
        to = printer.toPage() > 0 ? std::clamp(printer.toPage(), from, pages) : pages;
    }
    std::vector<int> chosen;
    for (int page = from; page <= to; ++page)
        chosen.push_back(page);
    if (printer.pageOrder() == QPrinter::LastPageFirst)
        std::reverse(chosen.begin(), chosen.end());
    return chosen;
}

}  // namespace

CPrintJob::CPrintJob(CPrintTable table, CPrintConfig config, CCaptions captions, QString title)
    : table_(std::move(table)),
      config_(std::move(config)),
      captions_(std::move(captions)),
      title_(std::move(title))
{
}

// Unless the printer is in full-page mode, its width and height cover the printable area only,
// with the painter's origin at that area's corner. The configured margins then come on top of the
// printer's own.
QRect CPrintJob::PageArea(const QPrinter& printer)
{
    return QRect(0, 0, printer.width(), printer.height());
}

LayoutStatus CPrintJob::Layout(QPaintDevice& device, const QRect& page)
{
    // Clears the results of the last layout first, so that a failed one leaves no old page count
    // behind.
    layout_ = {};
    if (table_.IsEmpty())
        return LayoutStatus::Empty;
    table_font_ = PointFont(config_.table_font, config_.table_font_size);
    header_font_ = PointFont(config_.header_font, config_.header_font_size);
    footer_font_ = PointFont(config_.footer_font, config_.footer_font_size);
    header_block_ = PaintedText(config_.page_header + captions_.title_block);
    footer_block_ = PaintedText(config_.page_footer + captions_.closing_block);
    // Metrics tied to the device give sizes in its own dots. Metrics for the screen would be far
    // too small for a printer.
    const QFontMetrics table_metrics(table_font_, &device);
    const QFontMetrics header_metrics(header_font_, &device);
    const QFontMetrics footer_metrics(footer_font_, &device);
    cell_padding_ = table_metrics.horizontalAdvance(' ');

    layout_.left = page.left() + DeviceUnits(config_.left_margin, device.logicalDpiX());
    layout_.top = page.top() + DeviceUnits(config_.top_margin, device.logicalDpiY());
    layout_.right = page.left() + page.width() - DeviceUnits(config_.right_margin, device.logicalDpiX());
    layout_.bottom = page.top() + page.height() - DeviceUnits(config_.bottom_margin, device.logicalDpiY());
    layout_.row_height = table_metrics.height() + kRowSpace;
    const int width = layout_.Width();
    // Long words must be broken before the heights are measured, as the added lines need room too.
    // The broken texts are kept, because painting has to use exactly what was measured.
    header_block_ = BreakLongWords(header_metrics, width, header_block_);
    footer_block_ = BreakLongWords(footer_metrics, width, footer_block_);
    // The page number at the right and the header text at the left share one area, so the taller
    // one decides. The number of pages is not known at this point, so "1 of 1" serves for
    // measuring.
    layout_.header_height = std::max(WrappedHeight(header_metrics, width, Qt::AlignRight, PageText(1, 1)),
                                     WrappedHeight(header_metrics, width, Qt::AlignLeft, header_block_));
    layout_.footer_area = WrappedHeight(footer_metrics, width, Qt::AlignLeft, footer_block_) + kFooterSpace;

    std::vector<int> widths;
    for (const CPrintColumn& column : table_.columns)
        widths.push_back(column.width);
    // Derives the rest, such as column edges, rows per page and page count, from the measurements
    // above, and decides whether the table fits.
    return CompleteLayout(layout_, widths, static_cast<int>(table_.rows.size()));
}

void CPrintJob::PaintPage(QPainter& painter, int page) const
{
    painter.save();
    // A pen of width 0 draws lines one device dot wide at any scale.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBackgroundMode(Qt::TransparentMode);
    PaintHeader(painter, page);
    PaintTitleRow(painter);
    PaintRows(painter, page);
    painter.setFont(footer_font_);
    painter.drawText(QRect(layout_.left, layout_.FooterTop(), layout_.Width(), layout_.footer_area),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, footer_block_);
    painter.restore();
}

void CPrintJob::PaintHeader(QPainter& painter, int page) const
{
    painter.setFont(header_font_);
    const QRect area(layout_.left, layout_.top, layout_.Width(), layout_.header_height);
    painter.drawText(area, Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap, PageText(page, layout_.page_count));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, header_block_);
}

void CPrintJob::PaintTitleRow(QPainter& painter) const
{
    painter.setFont(table_font_);
    const int top = layout_.TitleTop();
    const int height = layout_.row_height;
    painter.drawRect(QRect(layout_.left, top, layout_.Width(), height));
    for (std::size_t i = 0; i < table_.columns.size(); ++i) {
        // Column i lies between edges i and i + 1, so there is one more edge than there are
        // columns.
        const int x = layout_.left + layout_.edges[i];
        const QRect cell(x, top, layout_.left + layout_.edges[i + 1] - x, height);
        // The shade goes first; filled later, it would cover the heading and the lines.
        painter.fillRect(cell, kShade);
        PaintCellText(painter, cell, table_.columns[i].heading, table_.columns[i].alignment);
        painter.drawLine(cell.left(), top, cell.left(), top + height);
        painter.drawLine(cell.left(), top, cell.left() + cell.width(), top);
    }
}

void CPrintJob::PaintRows(QPainter& painter, int page) const
{
    const int first = layout_.FirstItem(page);
    const int pitch = layout_.row_height + 1;
    const int right = layout_.left + layout_.edges.back();
    // Goes over all slots and not just the remaining rows, so the last page shows a complete grid.
    // If it starts at item 40 of 50, slots 0 to 9 carry rows and the others are drawn empty.
    for (int slot = 0; slot < layout_.rows_per_page; ++slot) {
        const int item = first + slot;
        const bool filled = item < static_cast<int>(table_.rows.size());
        const CPrintRow* row = filled ? &table_.rows[static_cast<std::size_t>(item)] : nullptr;
        const int top = layout_.RowTop(slot);
        for (std::size_t i = 0; i < table_.columns.size(); ++i) {
            const int x = layout_.left + layout_.edges[i];
            const QRect cell(x, top, layout_.left + layout_.edges[i + 1] - x, layout_.row_height);
            // A separator row is only shaded and its texts are ignored. A row with fewer texts
            // than columns leaves the remaining cells blank.
            if (row && row->separator)
                painter.fillRect(cell, kShade);
            else if (row && i < row->texts.size())
                PaintCellText(painter, cell, row->texts[i], table_.columns[i].alignment);
            painter.drawLine(cell.left(), top, cell.left(), top + pitch);
            painter.drawLine(cell.left(), top, cell.left() + cell.width(), top);
        }
        painter.drawLine(right, top, right, top + pitch);
    }
    // The slot after the last one gives the line that closes the grid at the bottom.
    const int bottom = layout_.RowTop(layout_.rows_per_page);
    painter.drawLine(layout_.left, bottom, right, bottom);
}

void CPrintJob::PaintCellText(QPainter& painter, const QRect& cell, const std::string& text,
                              CellAlignment alignment) const
{
    // Text drawn into a rectangle is clipped to it: a long text ends at its cell.
    painter.drawText(cell.adjusted(cell_padding_, 0, -cell_padding_, 0),
                     AlignmentOf(alignment) | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromStdString(text));
}

bool CPrintJob::LayoutForPrinter(QWidget* parent, QPrinter& printer)
{
    // An empty table also gives false, but without a message; only a lack of room is reported to
    // the user.
    const LayoutStatus status = Layout(printer, PageArea(printer));
    if (status == LayoutStatus::NoRoom)
        ShowDriverMessage(parent, kNoRoomMessage, DriverString(kNoRoomMessage));
    return status == LayoutStatus::Ok;
}

bool CPrintJob::RunPrint(QWidget* parent, QPrinter& printer)
{
    // The first layout provides the page count that the printer dialog is given. If it fails, the
    // dialog does not appear.
    if (table_.IsEmpty() || !LayoutForPrinter(parent, printer))
        return false;
    if (!ChoosePrinter(parent, printer, {PrinterDialogMode::Print, std::max(layout_.page_count, 1)}))
        return false;
    // PDF output needs a file name. The user is asked only if the dialog set none, and cancelling
    // ends the job before anything is painted.
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty()) {
        CFileChoice choice;
        choice.mode = FileChoiceMode::Save;
        choice.filters = FileFilters(DriverString(kPdfFileFilter));
        choice.default_suffix = "pdf";
        const QStringList files = ChooseFiles(parent, choice);
        if (files.isEmpty())
            return false;
        printer.setOutputFileName(files.front());
    }
    // The dialog may have chosen other paper.
    if (!LayoutForPrinter(parent, printer))
        return false;
    printer.setDocName(DriverString(kJobName));
    QPainter painter;
    if (!painter.begin(&printer)) {
        ShowDriverMessage(parent, kPrintFailedMessage, DriverString(kPrintFailedMessage));
        return false;
    }
    const std::vector<int> pages = ChosenPages(printer, layout_.page_count);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // A printer starts on its first page by itself, so a new page is requested only between
        // pages; one more at the start would print a blank sheet.
        if (i > 0 && !printer.newPage()) {
            printer.abort();
            return false;
        }
        PaintPage(painter, pages[i]);
    }
    return painter.end();
}

// Runs at every repaint of the preview and lays out again each time, as paper or orientation may
// have changed. If the layout fails, it paints nothing and shows no message.
void CPrintJob::PaintAllPages(QPrinter& printer)
{
    if (Layout(printer, PageArea(printer)) != LayoutStatus::Ok)
        return;
    QPainter painter(&printer);
    for (int page = 1; page <= layout_.page_count; ++page) {
        if (page > 1)
            printer.newPage();
        PaintPage(painter, page);
    }
}

}  // namespace vlk
