#pragma once
// The notification-area icon of a server program: an icon with a tool tip
// and a menu whose first item is the default one (shown in bold), which a
// double click runs. And the rule for hiding a server's window: into the
// tray only where a tray exists, else minimised, so that the window can
// always come back. GUI thread only.

#include <QIcon>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace vlk {

class CServerTray : public QObject {
    Q_OBJECT
public:
    CServerTray(const QIcon& icon, const QString& tool_tip, QObject* parent = nullptr);
    ~CServerTray() override;

    // Adds a menu item; the first one added is the default item.
    QAction* AddAction(const QString& text);
    void AddSeparator();
    // Shows the icon (where a tray exists).
    void Show();

    QMenu* menu() const { return menu_.get(); }
    QSystemTrayIcon* icon() const { return icon_; }

    // True when the desktop has a tray to show the icon in.
    static bool Available();
    // For tests: what Available answers; nothing asks the desktop again.
    static void OverrideAvailable(std::optional<bool> available);

private:
    std::unique_ptr<QMenu> menu_;  // a menu takes no parent object
    QSystemTrayIcon* icon_;        // a child of this object
};

// Hides the window where a tray can bring it back, else minimises it. A
// window that does not show (or is minimised already) is left as it is:
// minimising it would bring up one that never showed.
void HideOrMinimise(QWidget* window);
// Shows the window restored, in front and active.
void ShowInFront(QWidget* window);

}  // namespace vlk
