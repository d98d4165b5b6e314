#include "views/child_frame.h"

#include <QCloseEvent>

#include "docs/document.h"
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

void CChildFrame::closeEvent(QCloseEvent* event)
{
    if (!document_->CanClose()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}

}  // namespace zek
