#pragma once
// The serial line server's window part: the entry that
// libUartgateWindow.so gives (the QApplication, the box of a failed start,
// the window); the window tests link it in.

#include "ui/window_part.h"

namespace uartgate {

const vlk::VlkWindowPartEntry& SerialWindowPart();

}  // namespace uartgate
