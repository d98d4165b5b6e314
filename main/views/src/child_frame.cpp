/*
 * Ties one document and its view to a single MDI child window, from its title to its closing. The
 * frame becomes the document's QObject parent, follows its title and modified signals, and closes
 * only when first the view and then the document agree.
 */
#include "views/child_frame.h"

#include <QCloseEvent>
#include <QShowEvent>

#include "documents/document.h"
#include "views/view.h"

namespace zek {

CChildFrame::CChildFrame(std::unique_ptr<CDocument> document, CView* view, QWidget* parent)
    : QMdiSubWindow(parent), document_(document.release()), view_(view)
{
    document_->setParent(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(view_);
    connect(document_, &CDocument::TitleChanged, this, &CChildFrame::UpdateTitle);
    connect(document_, &CDocument::ModifiedChanged, this, &QWidget::setWindowModified);
    UpdateTitle();
}

void CChildFrame::UpdateTitle()
{
    setWindowTitle(document_->title() + "[*]");
    setWindowModified(document_->IsModified());
}

// The first show fits the frame to its view; that size is its smallest.
void CChildFrame::showEvent(QShowEvent* event)
{
    QMdiSubWindow::showEvent(event);
    if (fitted_)
        return;
    fitted_ = true;
    resize(sizeHint());
    setMinimumSize(size());
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    if (!view_->CanClose() || !document_->CanClose()) {
        event->ignore();
        return;
    }
    // The base class may still refuse, so closed_ is set and the document told only once the event
    // stands accepted.
    QMdiSubWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    closed_ = true;
    document_->OnCloseDocument();
}

}  // namespace zek
