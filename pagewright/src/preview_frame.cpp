/*
 * Shows a print job in an application-modal preview window with menu and toolbar commands. The
 * view owns no page content: whenever Qt asks for a repaint, it has the job lay out and paint the
 * whole document onto the printer Qt hands it. The frame around it turns commands into calls on
 * the view and keeps the page commands in step with the current page. It does no printing itself.
 * It closes and emits a signal, and whoever listens starts the printing.
 */
#include "pagewright/preview_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QMenuBar>
#include <QRegularExpression>
#include <QToolBar>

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

// The desktop's icon of that name, else the one Qt's own preview shows.
QIcon PreviewIcon(const QString& name)
{
    // The leading ":/" makes this a Qt resource path, so the images come from resources linked
    // into the program and not from the disk.
    const QString images = ":/qt-project.org/dialogs/qprintpreviewdialog/images/";
    QIcon icon = QIcon::fromTheme(name);
    icon.addFile(images + name + "-24.png", QSize(24, 24));
    icon.addFile(images + name + "-32.png", QSize(32, 32));
    return icon;
}

}  // namespace

// The base class keeps the pointer to the printer without owning it, so the printer must outlive
// this widget.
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
    // Modality takes effect when a window is shown, so it has to be set before then.
    setWindowModality(Qt::ApplicationModal);
    setCentralWidget(view_);
    QMenu* file = menuBar()->addMenu(PreviewMenuText(kPopupFile));
    QAction* print = AddCommand(*file, kPrintCommand, QKeySequence::Print);
    // close() runs closeEvent() at once, so listeners get Closed first and PrintRequested after
    // it.
    connect(print, &QAction::triggered, this, [this] {
        close();
        emit PrintRequested();
    });
    file->addSeparator();
    connect(AddCommand(*file, kPreviewClose, QKeySequence(Qt::Key_Escape)), &QAction::triggered, this,
            &QWidget::close);
    AddViewCommands();
    connect(view_, &QPrintPreviewWidget::previewChanged, this, &CMyFrameWnd::UpdatePageCommands);
}

QAction* CMyFrameWnd::AddCommand(QMenu& menu, std::uint32_t id, const QKeySequence& key)
{
    QAction* action = menu.addAction(PreviewMenuText(id));
    // The decimal command id is the key by which UpdatePageCommands() finds the action again.
    // Changing the name here without changing it there would leave the page commands permanently
    // enabled.
    action->setObjectName(QString::number(id));
    action->setShortcut(key);
    // Drops the mnemonic mark but keeps a literal ampersand: "&Zoom" becomes "Zoom", and "A && B"
    // becomes "A & B", because only the second of two marks is removed.
    action->setToolTip(QString(action->text()).remove(QRegularExpression("&(?!&)")));
    return action;
}

// Zoom, fit and page commands in "&View" and on the toolbar, as users know
// them from every preview.
void CMyFrameWnd::AddViewCommands()
{
    struct Command {
        std::uint32_t id;
        QKeySequence key;
        const char* icon;  // Qt's own preview images
        void (CMyFrameWnd::*run)();
    };
    // The order here is the order in the menu and on the toolbar. An empty key gives a command
    // without a shortcut.
    const Command commands[] = {
        {kPreviewZoomIn, QKeySequence::ZoomIn, "zoom-in", &CMyFrameWnd::ZoomIn},
        {kPreviewZoomOut, QKeySequence::ZoomOut, "zoom-out", &CMyFrameWnd::ZoomOut},
        {kPreviewFitWidth, {}, "zoom-fit-width", &CMyFrameWnd::FitWidth},
        {kPreviewFitPage, {}, "zoom-fit-page", &CMyFrameWnd::FitPage},
        {kPreviewFirst, QKeySequence(Qt::CTRL | Qt::Key_Home), "go-first", &CMyFrameWnd::FirstPage},
        {kPreviewPrevious, QKeySequence(Qt::Key_PageUp), "go-previous", &CMyFrameWnd::PreviousPage},
        {kPreviewNext, QKeySequence(Qt::Key_PageDown), "go-next", &CMyFrameWnd::NextPage},
        {kPreviewLast, QKeySequence(Qt::CTRL | Qt::Key_End), "go-last", &CMyFrameWnd::LastPage},
    };
    QMenu* menu = menuBar()->addMenu(PreviewMenuText(kPopupView));
    QToolBar* bar = addToolBar(QString(menu->title()).remove('&'));
    bar->setObjectName(QString::number(kPopupView));
    for (const Command& command : commands) {
        // Divides the zoom and fit commands from the page commands, so kPreviewFirst has to stay
        // the first of the page group.
        if (command.id == kPreviewFirst) {
            menu->addSeparator();
            bar->addSeparator();
        }
        QAction* action = AddCommand(*menu, command.id, command.key);
        action->setIcon(PreviewIcon(command.icon));
        connect(action, &QAction::triggered, this, command.run);
        bar->addAction(action);
        if (QWidget* button = bar->widgetForAction(action))
            button->setAccessibleName(action->toolTip());
    }
}

void CMyFrameWnd::ZoomIn()
{
    view_->zoomIn();
}

void CMyFrameWnd::ZoomOut()
{
    view_->zoomOut();
}

void CMyFrameWnd::FitWidth()
{
    view_->fitToWidth();
}

void CMyFrameWnd::FitPage()
{
    view_->fitInView();
}

void CMyFrameWnd::FirstPage()
{
    view_->setCurrentPage(1);
    UpdatePageCommands();
}

void CMyFrameWnd::PreviousPage()
{
    // On page 1 UpdatePageCommands() has this command disabled, which keeps the number passed from
    // falling below 1.
    view_->setCurrentPage(view_->currentPage() - 1);
    UpdatePageCommands();
}

void CMyFrameWnd::NextPage()
{
    view_->setCurrentPage(view_->currentPage() + 1);
    UpdatePageCommands();
}

void CMyFrameWnd::LastPage()
{
    view_->setCurrentPage(view_->pageCount());
    UpdatePageCommands();
}

// A page command that would lead nowhere is disabled. The view tells a
// page change only when the user scrolls; the page commands update too.
void CMyFrameWnd::UpdatePageCommands()
{
    const int page = view_->currentPage();
    const bool not_first = page > 1;
    // On page 1 of 1 both flags are false and all four commands are disabled. On page 1 of 3 only
    // the next and last commands are enabled.
    const bool not_last = page < view_->pageCount();
    const std::pair<std::uint32_t, bool> states[] = {
        {kPreviewFirst, not_first}, {kPreviewPrevious, not_first}, {kPreviewNext, not_last}, {kPreviewLast, not_last}};
    for (const auto& [id, enabled] : states)
        if (QAction* action = findChild<QAction*>(QString::number(id)))
            action->setEnabled(enabled);
}

// The close command, the print command and the window's own close button all end up here, so
// Closed is emitted whichever way the user leaves.
void CMyFrameWnd::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    emit Closed();
}

}  // namespace vlk
