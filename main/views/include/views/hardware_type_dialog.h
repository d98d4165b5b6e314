#pragma once
// The hardware-type dialog (173) of a new PC set: "ohne Erdstrom" gives
// hardware type 1, "Typ  E" type 3; Cancel gives 0 (no new set). GUI thread
// only.

#include <cstdint>

class QWidget;

namespace zek {

std::int32_t AskHardwareType(QWidget* parent);

}  // namespace zek
