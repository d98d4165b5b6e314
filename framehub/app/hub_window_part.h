#pragma once
// The frame hub's window part: the entry that libFramehubWindow.so gives
// (the QApplication, the box of a failed start, the main window); the
// window tests link it in.

#include "ui/window_part.h"

namespace framehub {

const vlk::VlkWindowPartEntry& HubWindowPart();

}  // namespace framehub
