#pragma once
// The MDI child window of every document: it holds the document's view,
// owns the document, shows its title with the changed mark, and closes only
// when the document agrees (the save prompt). Deleted on close. GUI thread
// only.

#include <QMdiSubWindow>

#include <memory>

namespace zek {

class CDocument;
class CView;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    // Takes the document; view shows it.
    CChildFrame(std::unique_ptr<CDocument> document, CView* view, QWidget* parent = nullptr);

    CDocument& document() const { return *document_; }
    CView& view() const { return *view_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateTitle();

    CDocument* document_;
    CView* view_;
};

}  // namespace zek
