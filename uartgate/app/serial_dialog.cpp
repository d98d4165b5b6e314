/*
 * Builds the serial window and turns its clicks into calls on the core and on the program's
 * callbacks. An open runs from Connect through events_.open_line and comes back later in
 * Connected, while closing calls the core directly. The line's state is not kept here:
 * UpdateButtonStates reads it from the core each time and adds only connecting_, which marks an
 * open under way. The window's ways out meet in End, whose done() emits finished() and so calls
 * events_.ended. Rows of the port list are the core's port indexes, so their order must stay the
 * same.
 */
#include "serial_dialog.h"

#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "uartgate/net_address.h"
#include "uartgate/serial_core.h"
#include "uartgate/serial_settings.h"
#include "uartgate/serial_texts.h"
#include "ui/about_box.h"
#include "ui/control_id.h"
#include "ui/dialog_parts.h"
#include "ui/message_seam.h"
#include "ui/painted_icon.h"
#include "ui/server_tray.h"

namespace uartgate {

namespace {

// A button's number is used twice: to look up its caption in the dialog's texts and as the
// control's id. Changing one here changes both.
constexpr std::uint32_t kExit = 2;
constexpr std::uint32_t kPortList = 1001;
constexpr std::uint32_t kHide = 1002;
constexpr std::uint32_t kConnect = 1003;
constexpr std::uint32_t kDisconnect = 1004;
constexpr std::uint32_t kAddPort = 1007;
constexpr std::uint32_t kNetworkPort = 1008;
constexpr std::uint32_t kTrayShow = 32771;
// The window offers no choice of speed, so Connect always passes this one. The open call takes 16
// bits, at most 65535, so a rate such as 115200 would not fit.
constexpr std::uint16_t kBaudRate = 19200;
constexpr std::uint32_t kAboutProgramText = 1005;
constexpr std::uint32_t kAboutModules = 1006;
constexpr std::uint32_t kAboutOk = 1;

// Control 0 stands for the dialog itself: Text(0) gives the window title, which the message boxes
// use as well.
QString Text(std::uint32_t control)
{
    return QString::fromStdString(Texts().Dialog(kDialogMain, control));
}

QString String(TextId id)
{
    return QString::fromStdString(Texts().String(id));
}

QPushButton* Button(std::uint32_t id, QStyle::StandardPixmap image, const QStyle& style)
{
    return vlk::DialogButton(Text(id), id, image, style);
}

QIcon SerialIcon()
{
    return vlk::PaintedIcon(QColor(0xc62828), "ZS");
}

}  // namespace

CVLK_ZEK_SerialDlg::CVLK_ZEK_SerialDlg(CSerialCore& core, CSerialViewEvents events, QWidget* parent)
    : QDialog(parent), core_(core), events_(std::move(events))
{
    setWindowTitle(Text(0));
    setWindowIcon(SerialIcon());

    ports_ = new QComboBox;
    vlk::SetControlId(*ports_, kPortList);
    ports_->setAccessibleName(Text(kStaticPort));
    ports_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The buttons do not exist yet at this point, so FillPorts must touch nothing but the list.
    FillPorts();

    auto* port_label = new QLabel(Text(kStaticPort));
    port_label->setBuddy(ports_);
    network_port_ = new QLineEdit;
    vlk::SetControlId(*network_port_, kNetworkPort);
    network_port_->setAccessibleName(Text(kStaticNetworkPort));
    network_port_->setPlaceholderText(String(kTextNetworkPortHint));
    // Wide enough for the hint, so that it shows whole.
    network_port_->setMinimumWidth(network_port_->fontMetrics().horizontalAdvance(String(kTextNetworkPortHint)) +
                                   network_port_->fontMetrics().averageCharWidth() * 2);
    network_port_->setToolTip(String(kTextNetworkPortTip));
    auto* network_label = new QLabel(Text(kStaticNetworkPort));
    network_label->setBuddy(network_port_);
    QPushButton* add = Button(kAddPort, QStyle::SP_FileDialogNewFolder, *style());
    add->setToolTip(String(kTextAddPortTip));
    // An auto-default button may be pressed by the dialog on Enter. Together with returnPressed
    // below, that would run AddNetworkPort a second time, on a field already cleared.
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &CVLK_ZEK_SerialDlg::AddNetworkPort);
    connect(network_port_, &QLineEdit::returnPressed, this, &CVLK_ZEK_SerialDlg::AddNetworkPort);
    auto* settings = new QGroupBox(Text(kStaticPortSettings));
    auto* settings_layout = new QGridLayout(settings);
    settings_layout->addWidget(port_label, 0, 0);
    settings_layout->addWidget(ports_, 0, 1, 1, 2);
    settings_layout->addWidget(network_label, 1, 0);
    settings_layout->addWidget(network_port_, 1, 1);
    settings_layout->addWidget(add, 1, 2);
    settings_layout->setColumnStretch(1, 1);

    connect_ = Button(kConnect, QStyle::SP_DialogYesButton, *style());
    disconnect_ = Button(kDisconnect, QStyle::SP_DialogNoButton, *style());
    QPushButton* hide = Button(kHide, QStyle::SP_TitleBarMinButton, *style());
    QPushButton* exit = Button(kExit, QStyle::SP_DialogCloseButton, *style());
    connect(connect_, &QPushButton::clicked, this, &CVLK_ZEK_SerialDlg::Connect);
    connect(disconnect_, &QPushButton::clicked, this, &CVLK_ZEK_SerialDlg::Disconnect);
    connect(hide, &QPushButton::clicked, this, &CVLK_ZEK_SerialDlg::HideIntoTray);
    connect(exit, &QPushButton::clicked, this, &CVLK_ZEK_SerialDlg::Exit);

    auto* buttons = new QGridLayout;
    buttons->addWidget(connect_, 0, 0);
    buttons->addWidget(disconnect_, 0, 1);
    buttons->addWidget(hide, 1, 0);
    buttons->addWidget(exit, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(settings);
    layout->addLayout(buttons);
    // The user cannot resize the window; it takes the layout's size hint, and so it grows when a
    // longer port name widens the list.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // In place of the system menu.
    auto* about = new QAction(String(kTextAboutMenu), this);
    connect(about, &QAction::triggered, this, &CVLK_ZEK_SerialDlg::OpenAbout);
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    tray_ = new vlk::CServerTray(SerialIcon(), String(kTextTrayToolTip), this);
    connect(tray_->AddAction(QString::fromStdString(Texts().Menu(kMenuTray, kTrayShow))), &QAction::triggered, this,
            &CVLK_ZEK_SerialDlg::ShowInFront);
    tray_->Show();

    // The news comes from any thread; the state is read here, on the GUI thread.
    core_.SetLineStateWatcher([this](bool) {
        // The call is bound to this window, so Qt drops one still queued when the window is
        // destroyed. Several may pile up, which does no harm, as each reads the current state.
        QMetaObject::invokeMethod(this, &CVLK_ZEK_SerialDlg::UpdateButtonStates, Qt::QueuedConnection);
    });
    connect(this, &QDialog::finished, this, [this] { events_.ended(); });
    // Sets the first button states. follow_line_ is still false, so the constructor neither shows
    // nor hides the window.
    UpdateButtonStates();
}

CVLK_ZEK_SerialDlg::~CVLK_ZEK_SerialDlg()
{
    // The watcher holds a pointer to this window and may be called from other threads, so it is
    // taken out first. The core must still exist here; CSerialProgram declares core_ before view_,
    // so it is destroyed later.
    core_.SetLineStateWatcher({});
}

void CVLK_ZEK_SerialDlg::FillPorts()
{
    const QIcon port_icon(vlk::PaintedTile(QColor(0x00838f), "RS", 16));
    const QIcon network_icon(vlk::PaintedTile(QColor(0x2e7d32), "IP", 16));
    const auto ports = core_.PortList();
    ports_->clear();
    for (std::size_t i = 0; i < ports.size(); ++i)
        ports_->addItem(IsNetPortName(ports[i].device) ? network_icon : port_icon,
                        QStringLiteral("%1: %2").arg(i).arg(QString::fromStdString(ports[i].name)));
    const std::int32_t stored = core_.PortIndex();
    // With three ports, a stored index of 2 chooses the last row, while 3 or -1 leaves nothing
    // chosen, and Connect then asks for a port.
    ports_->setCurrentIndex(stored >= 0 && stored < ports_->count() ? stored : -1);
}

void CVLK_ZEK_SerialDlg::UpdateButtonStates()
{
    const bool connected = core_.IsPortOpen();
    const std::int32_t index = core_.PortIndex();
    // An index beyond the list, as after the list has become shorter, leaves the selection as it
    // is.
    if (connected && index >= 0 && index < ports_->count())
        ports_->setCurrentIndex(index);
    // An open under way locks these two like a connected line, but leaves Disconnect enabled so
    // that the user can break the open off.
    connect_->setEnabled(!connected && !connecting_);
    ports_->setEnabled(!connected && !connecting_);
    disconnect_->setEnabled(connected || connecting_);
    // An empty shown_for_ differs from both true and false, so the first pass after FollowLine
    // always acts. Later passes act only on a change, so a window the user hid or showed by hand
    // stays that way until the line changes.
    if (follow_line_ && shown_for_ != connected) {
        // Must be stored before the window is shown: ShowInFront calls UpdateButtonStates again,
        // and only the equal value ends that nested call instead of recursing without end.
        shown_for_ = connected;
        if (connected)
            HideIntoTray();
        else
            ShowInFront();
    }
}

void CVLK_ZEK_SerialDlg::ShowAtStart(bool follow_line)
{
    if (follow_line)
        FollowLine();
    else
        show();
}

void CVLK_ZEK_SerialDlg::FollowLine()
{
    follow_line_ = true;
    shown_for_.reset();
    UpdateButtonStates();
}

void CVLK_ZEK_SerialDlg::Connect()
{
    const int index = ports_->currentIndex();
    if (index < 0) {
        vlk::ShowMessage(this, {kTextSelectPort, Text(0), String(kTextSelectPort), QMessageBox::Warning});
        return;
    }
    // Set before the open is handed over, so that the buttons are already locked and a second
    // click cannot start another open.
    connecting_ = true;
    UpdateButtonStates();
    // The cast to 16 bits relies on the test above having ruled out -1, which would turn into
    // 65535.
    events_.open_line(kBaudRate, static_cast<std::uint16_t>(index),
               [self = QPointer(this)](bool opened, const std::string& error) {
                   // The result may arrive after the window has gone; the QPointer is null by then
                   // and the result is dropped.
                   if (self)
                       self->Connected(opened, error);
               });
}

void CVLK_ZEK_SerialDlg::Connected(bool opened, const std::string& error)
{
    // Has to fall on success and failure alike before the states are read, or Connect would stay
    // disabled after a failed open.
    connecting_ = false;
    if (!opened)
        vlk::ShowMessage(this, {0, Text(0), QString::fromStdString(error), QMessageBox::Warning});
    UpdateButtonStates();
}

void CVLK_ZEK_SerialDlg::Disconnect()
{
    vlk::CWaitCursor wait;
    // Also ends an open under way, which then tells its end.
    core_.ClosePort();
    // connecting_ is left alone here. If an open was under way, the buttons stay in that state
    // until Connected reports its end.
    UpdateButtonStates();
}

void CVLK_ZEK_SerialDlg::AddNetworkPort()
{
    // The trimmed name is the one checked, compared and stored, so blanks pasted around it do not
    // make a second entry.
    const std::string name = network_port_->text().trimmed().toStdString();
    std::string error;
    if (!ParseNetAddress(name, error)) {
        vlk::ShowMessage(this, {0, Text(0), QString::fromStdString(error), QMessageBox::Warning});
        return;
    }
    // Gives the row of the name, or -1. It is asked again after the list is rebuilt, since rows
    // may have moved; a match on the third port gives 2.
    const auto listed = [&] {
        const auto ports = core_.PortList();
        const auto it =
            std::find_if(ports.begin(), ports.end(), [&](const CSerialPortInfo& p) { return p.device == name; });
        return it == ports.end() ? -1 : static_cast<int>(it - ports.begin());
    };
    if (listed() < 0) {
        // The setting is written before the list is rebuilt. If writing fails, the list and the
        // typed name stay as they were, and the user can try again.
        const vlk::RegStatus status = AppendExtraPortSetting(name);
        if (status != vlk::RegStatus::Ok) {
            const QString text =
                QString::fromStdString(FormatText(kTextExtraPortsNotWritten, {vlk::RegStatusText(status)}));
            vlk::ShowMessage(this, {kTextExtraPortsNotWritten, Text(0), text, QMessageBox::Warning});
            return;
        }
        core_.BuildPortList();
        FillPorts();
    }
    network_port_->clear();
    // While a port is open, the list keeps showing the line in use, and the new name is only
    // added.
    if (!core_.IsPortOpen())
        ports_->setCurrentIndex(listed());
}

void CVLK_ZEK_SerialDlg::HideIntoTray()
{
    vlk::HideOrMinimise(this);
}

void CVLK_ZEK_SerialDlg::ShowInFront()
{
    vlk::ShowInFront(this);
    UpdateButtonStates();
}

void CVLK_ZEK_SerialDlg::reject()
{
    // QDialog::reject is not called, as it would finish the dialog before the question about
    // clients is answered.
    Exit();
}

void CVLK_ZEK_SerialDlg::Exit()
{
    if (core_.ClientCount() == 0) {
        End();
        return;
    }
    const vlk::CMessageRequest question{kTextClientsConnected, String(kTextQuestion), String(kTextClientsConnected),
                                        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
    // A hidden window is not used as the question's parent. The answer comes through a callback,
    // and the window may have ended in the meantime, hence the QPointer.
    vlk::ShowMessage(isVisible() ? this : nullptr, question,
                     [self = QPointer(this)](QMessageBox::StandardButton answer) {
                         if (self && answer == QMessageBox::Yes)
                             self->End();
                     });
}

void CVLK_ZEK_SerialDlg::CloseApp()
{
    End();
}

void CVLK_ZEK_SerialDlg::End()
{
    // The port is closed before done(), because finished() tells the program at once to leave its
    // event loop.
    core_.ClosePort();
    done(QDialog::Rejected);
}

void CVLK_ZEK_SerialDlg::OpenAbout()
{
    const QString program = String(kTextAboutVersion) + QLatin1Char('\n') + vlk::ProgramCopyright();
    const vlk::CAboutTexts texts{QString::fromStdString(Texts().Dialog(kDialogAbout, 0)), program, kAboutProgramText,
                                 String(kTextUsedModules), kAboutModules, String(kTextVersionNotAvailable),
                                 QString::fromStdString(Texts().Dialog(kDialogAbout, kAboutOk))};
    // The box deletes itself on closing, so no member keeps it. show() returns at once, and the
    // event loop goes on serving bus calls and line news while it is open.
    auto* about = new vlk::CAboutBox(texts, SerialIcon(), this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->setWindowModality(Qt::WindowModal);
    about->show();
}

}  // namespace uartgate
