/*
 * Builds the main window with its tray icon, shows the core's counts and leads the ways out
 * through one question. The constructor makes the widgets and the "Info & mapping" dialog once and
 * connects them; Refresh() then reads the counts anew and passes the call on to that dialog.
 * Buttons, Escape, close box and tray meet in Exit(), which ends the window by done(). The
 * finished() that follows calls the program's ended event.
 */
#include "hub_window.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "framehub/framehub_texts.h"
#include "framehub/hub_core.h"
#include "hub_icons.h"
#include "hub_texts.h"
#include "info_mapping_dialog.h"
#include "ui/about_box.h"
#include "ui/control_id.h"
#include "ui/dialog_parts.h"
#include "ui/message_seam.h"
#include "ui/server_tray.h"

namespace framehub {

namespace {

// The buttons and tray commands use these numbers to look up their texts; the two count labels
// carry theirs only as control ids.
constexpr std::uint32_t kHide = 1000;
constexpr std::uint32_t kClients = 1001;
constexpr std::uint32_t kClientInfo = 1002;
constexpr std::uint32_t kMonitors = 1003;
constexpr std::uint32_t kExit = 2;
constexpr std::uint32_t kTrayShow = 32771;
constexpr std::uint32_t kTrayExit = 32772;
constexpr std::uint32_t kAboutProgramText = 1010;
constexpr std::uint32_t kAboutModules = 1006;
constexpr std::uint32_t kAboutOk = 1;

QString Text(std::uint32_t control)
{
    return HubDialogText(text::kDialogMain, control);
}

QPushButton* Button(std::uint32_t id, QStyle::StandardPixmap image, const QStyle& style)
{
    return vlk::DialogButton(Text(id), id, image, style);
}

}  // namespace

CHubWindow::CHubWindow(CHubCore& core, CHubViewEvents events, QWidget* parent)
    : QDialog(parent), core_(core), events_(std::move(events))
{
    setWindowTitle(Text(0));
    setWindowIcon(HubIcon());

    clients_ = new QLabel;
    vlk::SetControlId(*clients_, kClients);
    monitors_ = new QLabel;
    vlk::SetControlId(*monitors_, kMonitors);
    auto* group = new QGroupBox(Text(text::kStatic1));
    auto* counts = new QGridLayout(group);
    counts->addWidget(new QLabel(Text(text::kStatic2)), 0, 0);
    counts->addWidget(clients_, 0, 1, Qt::AlignRight);
    counts->addWidget(new QLabel(Text(text::kStatic3)), 1, 0);
    counts->addWidget(monitors_, 1, 1, Qt::AlignRight);
    // The labels hold bare numbers, so a screen reader needs the text beside them as their name.
    clients_->setAccessibleName(Text(text::kStatic2));
    monitors_->setAccessibleName(Text(text::kStatic3));

    QPushButton* info = Button(kClientInfo, QStyle::SP_FileDialogDetailedView, *style());
    QPushButton* hide = Button(kHide, QStyle::SP_TitleBarMinButton, *style());
    QPushButton* exit = Button(kExit, QStyle::SP_DialogCloseButton, *style());
    connect(info, &QPushButton::clicked, this, &CHubWindow::OpenInfo);
    connect(hide, &QPushButton::clicked, this, &CHubWindow::HideIntoTray);
    connect(exit, &QPushButton::clicked, this, [this] { Exit(true); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(info);
    buttons->addWidget(hide);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // Keeps the window at its layout's size hint: it grows with its texts, and the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // In place of the system menu (no help is installed, so it offers none).
    auto* about = new QAction(HubString(text::kAboutCommand), this);
    connect(about, &QAction::triggered, this, &CHubWindow::OpenAbout);
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    tray_ = new vlk::CServerTray(HubIcon(), HubString(text::kTrayToolTip), this);
    connect(tray_->AddAction(HubMenuText(text::kMenuTray, kTrayShow)), &QAction::triggered, this,
            &CHubWindow::ShowInFront);
    tray_->AddSeparator();
    connect(tray_->AddAction(HubMenuText(text::kMenuTray, kTrayExit)), &QAction::triggered, this,
            [this] { Exit(false); });
    tray_->Show();

    // Has to exist before the Refresh() at the end, which calls it.
    info_ = new CInfoMappingDialog(core_, this);
    connect(info_, &QDialog::finished, this, [this] { events_.info_closed(); });
    // QDialog emits finished() from done() and not from hide(), so hiding the window does not end
    // the program.
    connect(this, &QDialog::finished, this, [this] { events_.ended(); });
    Refresh();
}

void CHubWindow::ShowAtStart(bool hide_at_once)
{
    // Shown first even when it is to go at once, since hiding acts only on a window that shows.
    show();
    if (hide_at_once)
        HideIntoTray();
}

void CHubWindow::Refresh()
{
    clients_->setText(QString::number(core_.ClientCount()));
    monitors_->setText(QString::number(core_.MonitorCount()));
    // Does nothing while the dialog is closed; Open() fills it anew.
    info_->Refresh();
}

void CHubWindow::HideIntoTray()
{
    vlk::HideOrMinimise(this);
}

void CHubWindow::ShowInFront()
{
    vlk::ShowInFront(this);
    Refresh();
}

bool CHubWindow::InfoOpen() const
{
    return info_->isVisible();
}

void CHubWindow::ShowMessage(const std::string& caption, const std::string& text)
{
    // A hidden window is not given as parent, so the message then stands by itself.
    vlk::ShowMessage(isVisible() ? this : nullptr, {0, QString::fromStdString(caption), QString::fromStdString(text)});
}

void CHubWindow::reject()
{
    // QDialog sends Escape and the close box here. Calling QDialog::reject() would end the window
    // without the question, and Exit() must use done(), as reject() would lead back here.
    Exit(true);
}

void CHubWindow::Exit(bool monitors_count)
{
    // With no clients and two monitors, Exit(true) asks first, while Exit(false) from the tray
    // ends at once.
    const bool registered = core_.ClientCount() > 0 || (monitors_count && core_.MonitorCount() > 0);
    if (!registered) {
        done(QDialog::Rejected);
        return;
    }
    const vlk::CMessageRequest question{text::kClientsStillConnected, HubString(text::kFrameHub),
                                        HubString(text::kClientsStillConnected), QMessageBox::Critical,
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
    // The answer comes through a callback, and the window may be gone by then, hence the QPointer.
    // Only Yes ends the window; the counts are not read again at that point.
    vlk::ShowMessage(isVisible() ? this : nullptr, question,
                     [self = QPointer(this)](QMessageBox::StandardButton answer) {
                         if (self && answer == QMessageBox::Yes)
                             self->done(QDialog::Rejected);
                     });
}

void CHubWindow::OpenInfo()
{
    info_->Open();
}

void CHubWindow::OpenAbout()
{
    const QString no_version = HubString(text::kVersionNotAvailable);
    const QString program = FillText(HubString(text::kAboutProgram), {HubString(text::kFrameHub),
                                                                      vlk::ProgramVersion(no_version),
                                                                      vlk::ProgramCopyright()});
    const vlk::CAboutTexts texts{HubDialogText(text::kDialogAbout, 0), program, kAboutProgramText,
                                 HubString(text::kUsedModules), kAboutModules, no_version,
                                 HubDialogText(text::kDialogAbout, kAboutOk)};
    // Made anew each time and deleted on closing. show() returns at once, so no nested event loop
    // runs here, and the modality blocks only this window.
    auto* about = new vlk::CAboutBox(texts, HubIcon(), this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->setWindowModality(Qt::WindowModal);
    about->show();
}

}  // namespace framehub
