/*
 * Stores the main window's layout in the user registry and brings it back: dock and toolbar state,
 * window geometry and whether the status bar shows. The two byte arrays are kept as Base64 text,
 * since the values are strings. The stored state alone decides whether there is a layout to
 * restore.
 */
#include "app/bar_state.h"

#include <QByteArray>
#include <QMainWindow>
#include <QStatusBar>

#include <string>

#include "platform/registry.h"
#include "ui/window_placement.h"

namespace zek {
namespace {

constexpr const char* kStateValue = "BarState";
constexpr const char* kGeometryValue = "Geometry";
constexpr const char* kStatusBarValue = "StatusBar";

std::string Encoded(const QByteArray& bytes)
{
    return bytes.toBase64().toStdString();
}

QByteArray Decoded(const std::string& text)
{
    return QByteArray::fromBase64(QByteArray::fromStdString(text));
}

}  // namespace

void SaveBarState(const QMainWindow& window)
{
    vlk::RegistryKey key;
    if (vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, kWorkspaceKey, true, key) != vlk::RegStatus::Ok)
        return;
    key.WriteString(kStateValue, Encoded(window.saveState()));
    key.WriteString(kGeometryValue, Encoded(window.saveGeometry()));
    // isVisibleTo leaves the window's own visibility out, so a bar that is switched on is stored
    // as 1 even while the window is hidden.
    key.WriteDword(kStatusBarValue, window.statusBar()->isVisibleTo(&window) ? 1 : 0);
}

bool RestoreBarState(QMainWindow& window)
{
    vlk::RegistryKey key;
    std::string state;
    std::string geometry;
    if (vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, kWorkspaceKey, false, key) != vlk::RegStatus::Ok ||
        key.ReadString(kStateValue, state) != vlk::RegStatus::Ok)
        return false;
    // Geometry goes first, so that the dock sizes in the state meet a window of the stored size. A
    // missing value leaves the present geometry.
    if (key.ReadString(kGeometryValue, geometry) == vlk::RegStatus::Ok)
        window.restoreGeometry(Decoded(geometry));
    std::uint32_t status_bar = 1;
    if (key.ReadDword(kStatusBarValue, status_bar) == vlk::RegStatus::Ok)
        window.statusBar()->setVisible(status_bar != 0);
    const bool restored = window.restoreState(Decoded(state));
    // A size saved on a larger screen, or on one that is gone, is fitted
    // onto the screens there are.
    if (!window.isMaximized())
        window.setGeometry(vlk::ClampOntoScreens(window.geometry(), vlk::AvailableScreenAreas()));
    return restored;
}

}  // namespace zek
