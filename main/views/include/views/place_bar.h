#pragma once
// The thin bar along the top of a set's view whose colour tells where the
// set lives: blue the relay, yellow a PC file, green the handheld. GUI
// thread only.

#include <QColor>

#include <cstdint>

#include "documents/zek_doc.h"

class QFrame;
class QWidget;

namespace zek {

QColor PlaceColour(SetPlace place);

// A bar of the place's colour, with its control id, shown.
QFrame* MakePlaceBar(std::uint32_t control_id, SetPlace place, QWidget* parent);

}  // namespace zek
