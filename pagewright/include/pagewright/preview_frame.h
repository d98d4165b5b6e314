#pragma once
// The print driver's preview: a frame of its own (CMyFrameWnd, a top-level
// window, modal while it is open) with the menu "&File" > "&Print..."
// (command 57607) and "&Close" (Escape), and "&View" with the zoom, fit and
// page commands (also on its toolbar), around the view of the pages
// (CViewPrintPreview), which the job paints on the printer's metrics.
// Command 57607 closes the frame and asks for a print with the job's page
// setup. GUI thread only.

#include <QMainWindow>
#include <QPrintPreviewWidget>

#include <cstdint>

class QAction;
class QKeySequence;
class QMenu;
class QPrinter;

namespace vlk {

class CPrintJob;

class CViewPrintPreview : public QPrintPreviewWidget {
    Q_OBJECT
public:
    CViewPrintPreview(CPrintJob& job, QPrinter& printer, QWidget* parent);
    CPrintJob& job() const { return job_; }

private:
    CPrintJob& job_;
};

class CMyFrameWnd : public QMainWindow {
    Q_OBJECT
public:
    static constexpr std::uint32_t kPrintCommand = 57607;

    // The job and the printer outlive the frame.
    CMyFrameWnd(CPrintJob& job, QPrinter& printer);
    CViewPrintPreview* view() const { return view_; }

signals:
    // Command 57607; the frame has closed already.
    void PrintRequested();
    // The frame closed, by the user or by command 57607.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* AddCommand(QMenu& menu, std::uint32_t id, const QKeySequence& key);
    void AddViewCommands();
    void ZoomIn();
    void ZoomOut();
    void FitWidth();
    void FitPage();
    void FirstPage();
    void PreviousPage();
    void NextPage();
    void LastPage();
    void UpdatePageCommands();

    CViewPrintPreview* view_;
};

}  // namespace vlk
