#pragma once
// Draws the tripping curves of a set on log-log axes (current to the right,
// time upwards): the phase stages in one plot, the earth stages in a second
// one below when the relay has them, each stage in a colour of its own with
// a legend, and the trip record's currents as points. One routine for the
// screen, the printer and PDF. GUI thread only.

#include <QRect>
#include <QString>

#include <optional>
#include <vector>

#include "model/tripping_curve.h"

class QPainter;

namespace zek {

struct CCurveMarks {
    std::vector<double> phase;    // the trip record's phase currents, in the set's unit
    std::optional<double> earth;  // its earth current
};

void PaintTrippingCurves(QPainter& painter, const QRect& area, const vlk::TrippingCurves& curves,
                         const CCurveMarks& marks);

// The texts a plot shows, for tests and tools: stage names, notes, titles.
QStringList CurveLegend(const vlk::TrippingCurves& curves);

}  // namespace zek
