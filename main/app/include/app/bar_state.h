#pragma once
// The main window's bars, docks and placement, kept in the user registry
// under "Software\VLK\ZEK\Workspace" from one run to the next. GUI thread
// only.

class QMainWindow;

namespace zek {

inline constexpr const char* kWorkspaceKey = "Software\\VLK\\ZEK\\Workspace";

void SaveBarState(const QMainWindow& window);
// False when nothing was stored yet (or it could not be read).
bool RestoreBarState(QMainWindow& window);

}  // namespace zek
