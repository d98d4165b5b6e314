/*
 * Keeps a system tray icon with its context menu and takes windows off the screen and back.
 * Showing the icon and hiding a window rest on the same availability check, so a window is hidden
 * only when a tray is reported and is minimised otherwise.
 */
#include "ui/server_tray.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace vlk {

namespace {

// While empty, the system is asked; a value set through OverrideAvailable takes its place.
std::optional<bool>& AvailableOverride()
{
    static std::optional<bool> available;
    return available;
}

}  // namespace

CServerTray::CServerTray(const QIcon& icon, const QString& tool_tip, QObject* parent)
    : QObject(parent), menu_(std::make_unique<QMenu>()), icon_(new QSystemTrayIcon(icon, this))
{
    icon_->setToolTip(tool_tip);
    // The tray icon does not take ownership of the menu, so menu_ has to outlive it.
    icon_->setContextMenu(menu_.get());
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick && menu_->defaultAction())
            menu_->defaultAction()->trigger();
    });
}

CServerTray::~CServerTray()
{
    // The icon goes first, while the menu it shows still exists.
    delete icon_;
}

QAction* CServerTray::AddAction(const QString& text)
{
    QAction* action = menu_->addAction(text);
    // The first action added becomes the default, the one a double click triggers.
    if (!menu_->defaultAction())
        menu_->setDefaultAction(action);
    return action;
}

void CServerTray::AddSeparator()
{
    menu_->addSeparator();
}

void CServerTray::Show()
{
    // Checked only at this moment: a tray that appears later needs another call.
    if (Available())
        icon_->show();
}

bool CServerTray::Available()
{
    if (AvailableOverride())
        return *AvailableOverride();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void CServerTray::OverrideAvailable(std::optional<bool> available)
{
    AvailableOverride() = available;
}

void HideOrMinimise(QWidget* window)
{
    // Without this, a hidden window would come back as a minimised one where there is no tray.
    if (!window->isVisible() || window->isMinimized())
        return;
    if (CServerTray::Available())
        window->hide();
    else
        window->showMinimized();
}

void ShowInFront(QWidget* window)
{
    // Ends the hidden and minimised states, but also returns a maximised window to its normal
    // size.
    window->showNormal();
    window->raise();
    window->activateWindow();
}

}  // namespace vlk
