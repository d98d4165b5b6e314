#include "views/curve_window.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

#include "docs/zek_doc.h"
#include "docs/texts.h"
#include "lang/zek_texts.h"
#include "model/trip_values.h"
#include "model/value_conversion.h"
#include "ui/file_chooser.h"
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
    if (!trip || !trip->has_values())
        return marks;
    const std::int32_t range = set.parameters().range_type;
    for (int i = 0; i < 3; ++i)
        marks.phase.push_back(vlk::TripCurrent(vlk::RawTripCurrent(trip->record(), i), range));
    marks.earth = vlk::TripCurrent(vlk::RawTripCurrent(trip->record(), 3), range);
    return marks;
}

}  // namespace

CCurveView::CCurveView(CZEKDoc& set, QWidget* parent) : QWidget(parent), set_(set)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setAccessibleName(set.title());
    connect(&set, &CZEKDoc::ViewUpdateNeeded, this, qOverload<>(&QWidget::update));
    connect(&set, &CDocument::ModifiedChanged, this, qOverload<>(&QWidget::update));
    if (set.state().trip_document)
        connect(set.state().trip_document, &CZEKDoc::ViewUpdateNeeded, this, qOverload<>(&QWidget::update));
}

void CCurveView::PaintOn(QPainter& painter, const QRect& area) const
{
    PaintTrippingCurves(painter, area, vlk::TrippingCurvesOf(set_.parameters()), MarksOf(set_));
}

void CCurveView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintOn(painter, rect().adjusted(8, 8, -8, -8));
}

bool CCurveView::SavePdf(const QString& path) const
{
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(set_.title());
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    PaintOn(painter, QRect(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size()));
    return painter.end() && QFileInfo(path).size() > 0;
}

void CCurveView::Print()
{
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer, window());
    if (vlk::RunModal(dialog) != QDialog::Accepted)
        return;
    QPainter painter(&printer);
    PaintOn(painter, QRect(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size()));
}

void CCurveView::ChoosePdf()
{
    vlk::CFileChoice choice;
    choice.mode = vlk::FileChoiceMode::Save;
    choice.caption = Text(kCurvePdf).remove("...");
    choice.filters = {"PDF (*.pdf)"};
    choice.default_suffix = "pdf";
    const QStringList chosen = vlk::ChooseFiles(window(), choice);
    if (!chosen.isEmpty())
        SavePdf(chosen.front());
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
    print->setObjectName(QString::number(kCurvePrint));
    pdf->setObjectName(QString::number(kCurvePdf));
    layout->addWidget(tools);
    layout->addWidget(view_, 1);
    setWidget(body);
    const auto title = [this, &set] {
        setWindowTitle(QString::fromStdString(vlk::ZekResources().FormatString(kCurveTitle, {set.title().toStdString()})));
    };
    title();
    connect(&set, &CDocument::TitleChanged, this, title);
    connect(&set, &QObject::destroyed, this, &QWidget::close);
    connect(print, &QAction::triggered, view_, &CCurveView::Print);
    connect(pdf, &QAction::triggered, view_, &CCurveView::ChoosePdf);
    resize(view_->sizeHint());
}

}  // namespace zek
