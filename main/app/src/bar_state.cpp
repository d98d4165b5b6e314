/*
 * Saves the main window's bar layout, geometry and status bar visibility in the user registry and
 * puts them back. The layout value decides the result of a restore; the other two are optional.
 * Both directions use the same key and value names.
 */
#include "app/bar_state.h"

#include <QByteArray>
#include <QMainWindow>
#include <QStatusBar>

#include <string>

#include "platform/registry.h"

namespace zek {
namespace {

constexpr const char* kStateValue = "BarState";
constexpr const char* kGeometryValue = "Geometry";
constexpr const char* kStatusBarValue = "StatusBar";

std::string Encoded(const QByteArray& bytes)
{
    // Qt hands out raw bytes while the value is a string, so they are stored as Base64.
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
    // isVisibleTo gives the status bar's own setting even while the window itself is hidden.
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
    if (key.ReadString(kGeometryValue, geometry) == vlk::RegStatus::Ok)
        window.restoreGeometry(Decoded(geometry));
    std::uint32_t status_bar = 1;
    if (key.ReadDword(kStatusBarValue, status_bar) == vlk::RegStatus::Ok)
        window.statusBar()->setVisible(status_bar != 0);
    // False when Qt rejects the bytes; geometry and status bar may have been applied by then.
    return window.restoreState(Decoded(state));
}

}  // namespace zek
