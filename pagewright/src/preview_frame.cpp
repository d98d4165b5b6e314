/*
 * Shows a print job in a modal preview window. The view has the job paint its pages whenever Qt
 * asks for them, and the frame around it adds a menu with the print command and reports closing
 * and printing by signals.
 */
#include "pagewright/preview_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>

#include "lang/pagewright_texts.h"
#include "pagewright/driver_texts.h"
#include "pagewright/print_job.h"

namespace vlk {
namespace {

using namespace pagewright_text;

QString PreviewMenuText(std::uint32_t command)
{
    // The text after a tab names the shortcut, which the action shows itself.
    return QString::fromStdString(PagewrightResources().Menu(kMenuPreview, command)).section('\t', 0, 0);
}

}  // namespace

// The base class keeps the pointer without owning the printer, so the printer must outlive the
// view.
CViewPrintPreview::CViewPrintPreview(CPrintJob& job, QPrinter& printer, QWidget* parent)
    : QPrintPreviewWidget(&printer, parent), job_(job)
{
    setAccessibleName(DriverString(kPreviewCaption));
    connect(this, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* preview_printer) { job_.PaintAllPages(*preview_printer); });
}

CMyFrameWnd::CMyFrameWnd(CPrintJob& job, QPrinter& printer) : view_(new CViewPrintPreview(job, printer, this))
{
    setWindowTitle(DriverString(kPreviewCaption) + " - " + job.title());
    setWindowModality(Qt::ApplicationModal);
    setCentralWidget(view_);
    QMenu* file = menuBar()->addMenu(PreviewMenuText(kPopupFile));
    QAction* print = file->addAction(PreviewMenuText(kPrintCommand));
    print->setObjectName(QString::number(kPrintCommand));
    print->setShortcut(QKeySequence::Print);
    // Closing comes first, so Closed is emitted before PrintRequested, and a print dialog that
    // follows does not open over the preview.
    connect(print, &QAction::triggered, this, [this] {
        close();
        emit PrintRequested();
    });
}

// Closed is emitted for a print as well as for a plain close; it does not tell the two apart.
void CMyFrameWnd::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    emit Closed();
}

}  // namespace vlk
