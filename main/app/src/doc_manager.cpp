/*
 * Creates documents from registered templates and finds, activates and closes them through the MDI
 * area. It keeps no list of its own: the area's child windows are the list, each holding its
 * document, and a frame marked closed no longer counts. Until the area is set, nothing opens and
 * lookups find nothing.
 */
#include "app/doc_manager.h"

#include <QMdiArea>

#include "documents/document.h"
#include "views/child_frame.h"
#include "views/view.h"

namespace zek {

CDocManager::CDocManager(CProgramState& state) : state_(state) {}

void CDocManager::AddTemplate(CDocTemplate doc_template)
{
    // The kind is read before doc_template is moved from; it starts out as not open.
    state_.SetOpen(doc_template.kind, false);
    templates_.push_back(std::move(doc_template));
}

const CDocTemplate* CDocManager::TemplateOf(DocKind kind) const
{
    // The first template of a kind wins; a second one would never be used.
    for (const auto& t : templates_)
        if (t.kind == kind)
            return &t;
    return nullptr;
}

CDocument* CDocManager::OpenNew(DocKind kind)
{
    const CDocTemplate* t = TemplateOf(kind);
    return t ? Open(*t) : nullptr;
}

CDocument* CDocManager::Open(const CDocTemplate& t)
{
    if (!area_)
        return nullptr;
    std::unique_ptr<CDocument> document = t.create_document();
    document->OnNewDocument();
    // Taken before the unique_ptr moves into the frame. Callers get a pointer they do not own,
    // good only while the frame keeps the document.
    CDocument* made = document.get();
    CView* view = t.create_view(*made);
    auto* frame = new CChildFrame(std::move(document), view);
    frame->setWindowIcon(QIcon(QString(":/zek/doc-%1.svg").arg(t.resource_id)));
    // Asked before the new frame joins the area, so that the answer is about the window the user
    // had in front.
    const QMdiSubWindow* active = area_->currentSubWindow();
    const bool maximized = active && active->isMaximized();
    area_->addSubWindow(frame);
    view->OnInitialUpdate();
    // Fitted to its form first, which a restore brings back; maximised
    // while the area shows its children so.
    frame->show();
    if (maximized)
        frame->showMaximized();
    area_->setActiveSubWindow(frame);
    return made;
}

std::vector<CDocument*> CDocManager::Documents() const
{
    std::vector<CDocument*> documents;
    if (!area_)
        return documents;
    for (QMdiSubWindow* window : area_->subWindowList())
        if (auto* child = qobject_cast<CChildFrame*>(window); child && !child->closed())
            documents.push_back(&child->document());
    return documents;
}

bool CDocManager::AnyOpenOfKind(DocKind kind) const
{
    for (const CDocument* document : Documents())
        if (document->kind() == static_cast<int>(kind))
            return true;
    return false;
}

CChildFrame* CDocManager::ChildOf(const CDocument& document) const
{
    if (!area_)
        return nullptr;
    for (QMdiSubWindow* window : area_->subWindowList())
        if (auto* child = qobject_cast<CChildFrame*>(window);
            child && !child->closed() && &child->document() == &document)
            return child;
    return nullptr;
}

void CDocManager::Activate(const CDocument& document) const
{
    if (CChildFrame* child = ChildOf(document))
        area_->setActiveSubWindow(child);
}

bool CDocManager::Close(const CDocument& document) const
{
    CChildFrame* child = ChildOf(document);
    // A document without a window counts as closed. Otherwise false means that the frame refused
    // to close.
    return !child || child->close();
}

CChildFrame* CDocManager::ActiveChild() const
{
    return area_ ? qobject_cast<CChildFrame*>(area_->currentSubWindow()) : nullptr;
}

}  // namespace zek
