#pragma once
// The MDI child window of every document: it holds the document's view,
// owns the document, shows its title with the changed mark, and closes only
// when its view and document agree (the save prompt). It opens at the size
// its view asks for and never becomes smaller. Deleted on close. GUI thread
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
    // Closed and waiting to be deleted.
    bool closed() const { return closed_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void UpdateTitle();

    CDocument* document_;
    CView* view_;
    bool fitted_ = false;
    bool closed_ = false;
};

}  // namespace zek
