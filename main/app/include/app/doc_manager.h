#pragma once
// Document templates and the open documents. A template makes a document
// of its kind and the view that shows it; the manager puts the pair into a
// child frame of the MDI area. The MDI area is the list of open documents.
// GUI thread only.

#include <QIcon>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "documents/program_state.h"

class QMdiArea;

namespace zek {

class CChildFrame;
class CDocument;
class CView;

struct CDocTemplate {
    std::uint32_t resource_id;  // its icon
    DocKind kind;
    const char* document_class;
    std::function<std::unique_ptr<CDocument>()> create_document;
    std::function<CView*(CDocument& document)> create_view;
};

class CDocManager {
public:
    explicit CDocManager(CProgramState& state);
    // The area in which documents open (the main frame's).
    void AttachArea(QMdiArea& area) { area_ = &area; }
    QMdiArea* area() const { return area_; }

    // Registers a template; templates are kept in the order registered and
    // found by kind. The kind's is-open mark is cleared.
    void AddTemplate(CDocTemplate doc_template);
    const std::vector<CDocTemplate>& templates() const { return templates_; }
    const CDocTemplate* TemplateOf(DocKind kind) const;

    // Makes a new document of the kind with its view and shows it as the
    // active child; null when there is no template of that kind or no area.
    CDocument* OpenNew(DocKind kind);
    // The same with the given template.
    CDocument* Open(const CDocTemplate& doc_template);

    std::vector<CDocument*> Documents() const;
    // Makes the document's child the active one.
    void Activate(const CDocument& document) const;
    // Closes the document's child (with its prompts); false when it stays.
    bool Close(const CDocument& document) const;
    bool AnyOpenOfKind(DocKind kind) const;
    // The child of the active (or, while the frame is inactive, current) window.
    CChildFrame* ActiveChild() const;

private:
    CChildFrame* ChildOf(const CDocument& document) const;

    CProgramState& state_;
    QMdiArea* area_ = nullptr;
    std::vector<CDocTemplate> templates_;
};

}  // namespace zek
