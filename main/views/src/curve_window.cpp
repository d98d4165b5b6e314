/*
 * Shows the tripping curves of a set in a subwindow and puts the same picture on paper or into a
 * PDF. CCurveView caches no curves: PaintOn takes them and the trip marks from the set at each
 * call, so a change in the set needs no more than a repaint. The window, the printer and the PDF
 * all go through PaintOn, the last two by way of PaintPage, which adds heading and settings.
 * CCurveWindow supplies the toolbar and ties its own life to the set's.
 */
#include "views/curve_window.h"

#include <QBuffer>
#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QToolBar>
#include <QVBoxLayout>

#include "documents/texts.h"
#include "documents/zek_doc.h"
#include "documents/zek_doc_ausloesewerte.h"
#include "lang/zek_texts.h"
#include "model/para_calc.h"
#include "model/trip_values.h"
#include "model/value_conversion.h"
#include "model/view_rows.h"
#include "ui/file_chooser.h"
#include "ui/message_box.h"
#include "ui/modal.h"
#include "views/curve_painter.h"

namespace zek {
namespace {

using namespace vlk::zek_text;


// Printing and PDF draw at the screen's resolution, so that the plot's
// measures, which are in device pixels, keep their proportions to the text.

// The trip record's currents, scaled like the set's own currents.
CCurveMarks MarksOf(const CZEKDoc& set)
{
    CCurveMarks marks;
    const CZEKDocAusloesewerte* trip = set.state().trip_document;
    // Without trip values the marks stay empty, and the painter then leaves out both the dots and
    // their legend line.
    if (!trip || !trip->has_values())
        return marks;
    const std::int32_t range = set.parameters().range_type;
    for (int i = 0; i < 3; ++i)
        marks.phase.push_back(vlk::TripCurrent(vlk::RawTripCurrent(trip->record(), i), range));
    // Index 3 of the record is the earth current, after the three phase currents. It is set even
    // if the set has no earth stages; the painter then draws no earth plot and ignores it.
    marks.earth = vlk::TripCurrent(vlk::RawTripCurrent(trip->record(), 3), range);
    return marks;
}

}  // namespace

CCurveView::CCurveView(CZEKDoc& set, QWidget* parent) : QWidget(parent), set_(set)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setAccessibleName(set.title());
    // QWidget::update has several overloads; qOverload<> picks the one without arguments. It
    // merely schedules a paint event, so several signals in a row can end in a single repaint.
    connect(&set, &CZEKDoc::ViewUpdateNeeded, this, qOverload<>(&QWidget::update));
    connect(&set, &CZEKDoc::ParametersEdited, this, qOverload<>(&QWidget::update));
    connect(&set.state().events, &CProgramEvents::TripValuesChanged, this, qOverload<>(&QWidget::update));
}

void CCurveView::PaintOn(QPainter& painter, const QRect& area) const
{
    PaintTrippingCurves(painter, area, vlk::TrippingCurvesOf(set_.parameters()), MarksOf(set_));
}

// Paper says which set it shows: its name and the date above the plot, the
// settings of its stages beside it, as the print of its table does.
void CCurveView::PaintPage(QPainter& painter, const QRect& page) const
{
    // The metrics are taken for the painter's device, so that the spacing fits the page's
    // resolution.
    const int line = QFontMetrics(painter.font(), painter.device()).lineSpacing();
    const QString heading =
        set_.title() + '\n' + TextsLocale().toString(QDateTime::currentDateTime(), QLocale::LongFormat);
    // Title and date need two lines; the third gives room for a title that wraps.
    const QRect heading_area(page.left(), page.top(), page.width(), 3 * line);
    painter.drawText(heading_area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, heading);

    const vlk::CParaCalc calc;
    const vlk::dt_parameter& block = set_.parameters();
    QStringList settings;
    for (const int row : vlk::ParameterViewRows(block.hardware_type)) {
        const std::string name = vlk::ParameterViewCell(calc, block, row, vlk::column::kName);
        // Rule rows carry a marker in place of a name; on paper they become an empty line between
        // groups of settings.
        if (name == vlk::kSingleRuleMarker || name == vlk::kDoubleRuleMarker) {
            settings << QString();
            continue;
        }
        const std::string value = vlk::ParameterViewCell(calc, block, row, vlk::column::kValue);
        // simplified() trims the cell and reduces each run of spaces inside it to one, since the
        // list is not set in columns.
        QString setting = QString::fromStdString(name) + ": " + QString::fromStdString(value).simplified();
        const std::string pickup = vlk::ParameterViewCell(calc, block, row, vlk::column::kPickup);
        if (!pickup.empty())
            setting += "  (" + QString::fromStdString(pickup).simplified() + ')';
        settings << setting;
    }
    // The settings take the right third and the plot the rest, less a gap of one line. On a page
    // 900 wide with a line of 20, that is 300 for the settings and 580 for the plot.
    const int column = page.width() / 3;
    const int top = heading_area.bottom() + line;
    painter.drawText(QRect(page.right() - column, top, column, page.bottom() - top),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, settings.join('\n'));
    PaintOn(painter, QRect(page.left(), top, page.width() - column - line, page.bottom() - top));
}

void CCurveView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintOn(painter, rect().adjusted(8, 8, -8, -8));
}

// The PDF is made in memory, at the screen's resolution like the window,
// and then replaces the file in one step.
bool CCurveView::SavePdf(const QString& path, QString* why) const
{
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        // The inner block matters: the painter is destroyed first and then the writer, which
        // completes the PDF. The buffer may be read only after that.
        QPdfWriter writer(&pdf);
        writer.setResolution(logicalDpiX());
        writer.setTitle(set_.title());
        QPainter painter(&writer);
        // The painter's origin is already the corner of the printable area, so only the size of
        // that area is used; adding its offset would apply the page margins twice.
        PaintPage(painter, QRect(QPoint(0, 0), writer.pageLayout().paintRectPixels(writer.resolution()).size()));
    }
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and commit() puts it in place. If opening, writing or
    // committing fails, the chain stops there, an existing file keeps its content, and
    // errorString() tells the reason.
    if (file.open(QIODevice::WriteOnly) && file.write(pdf.data()) == pdf.size() && file.commit())
        return true;
    if (why)
        *why = file.errorString();
    return false;
}

void CCurveView::Print()
{
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer, window());
    // Cancelling returns before a painter is opened on the printer, so no print job starts.
    if (vlk::RunModal(dialog) != QDialog::Accepted)
        return;
    QPainter painter(&printer);
    PaintPage(painter, QRect(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size()));
}

void CCurveView::ChoosePdf()
{
    vlk::CFileChoice choice;
    choice.mode = vlk::FileChoiceMode::Save;
    choice.caption = CaptionOf(Text(kCurvePdf));
    choice.filters = {"PDF (*.pdf)"};
    choice.default_suffix = "pdf";
    const QStringList chosen = vlk::ChooseFiles(window(), choice);
    QString why;
    // An empty choice means the dialog was cancelled and ends without a message; why is filled
    // only when saving fails.
    if (chosen.isEmpty() || SavePdf(chosen.front(), &why))
        return;
    const std::uint32_t id = vlk::zek_text::kFileNotSaved;
    const QString text = QString::fromStdString(
        vlk::ZekResources().FormatString(id, {chosen.front().toStdString(), why.toStdString()}));
    vlk::ShowMessage(window(), {id, text, {}});
}

CCurveWindow::CCurveWindow(CZEKDoc& set, QWidget* parent) : QMdiSubWindow(parent), view_(new CCurveView(set))
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QToolBar(body);
    QAction* print = tools->addAction(Text(kCurvePrint));
    QAction* pdf = tools->addAction(Text(kCurvePdf));
    // The object names are the text numbers, so an action can be found whatever its wording.
    print->setObjectName(QString::number(kCurvePrint));
    pdf->setObjectName(QString::number(kCurvePdf));
    layout->addWidget(tools);
    layout->addWidget(view_, 1);
    // The layout has made body the parent of toolbar and view, and the window now owns body, so
    // deleting the window frees them all.
    setWidget(body);
    const auto title = [this, &set] {
        setWindowTitle(FormattedText(kCurveTitle, set.title()));
    };
    title();
    connect(&set, &CDocument::TitleChanged, this, title);
    // The view holds a reference to the set, so the window must not stay open after the set is
    // gone.
    connect(&set, &QObject::destroyed, this, &QWidget::close);
    connect(print, &QAction::triggered, view_, &CCurveView::Print);
    connect(pdf, &QAction::triggered, view_, &CCurveView::ChoosePdf);
    resize(view_->sizeHint());
}

}  // namespace zek
