#pragma once
// The platform of a server's QApplication. A server started by D-Bus
// activation may run in a session without a display; Qt's default platform
// would then abort the program, and with it the whole chain of programs
// that waits for the server. Call before the QApplication is made.

namespace vlk {

// Without DISPLAY and WAYLAND_DISPLAY (unset or empty), and with no
// platform named in QT_QPA_PLATFORM, chooses Qt's offscreen platform. True
// when it chose it.
bool ChooseOffscreenWithoutDisplay();

}  // namespace vlk
