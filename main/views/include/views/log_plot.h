#pragma once
// The log-log axes of a tripping-curve plot (current to the right, time
// upwards, 0.01 s to 1000 s) with their grid, and the path of one stage's
// curve on them. The curve window and the coordination window draw with
// them, on the screen, the printer and PDF alike. GUI thread only.

#include <QPainterPath>
#include <QRect>
#include <QString>

#include <vector>

#include "model/tripping_curve.h"

class QPainter;

namespace zek {

inline constexpr double kPlotMinTime = 0.01;
inline constexpr double kPlotMaxTime = 1000.0;
inline constexpr int kPlotMargin = 48;  // room for the time labels left of the plot

struct CLogAxes {
    QRect plot;
    double min_current;
    double max_current;

    double X(double current) const;
    double Y(double time) const;
};

// Axes whose currents span whole decades from below half the lowest pick-up
// to above 20 times the highest.
CLogAxes LogAxesFor(double lowest_pickup, double highest_pickup, const QRect& plot);

// The grid with the decades labelled, the frame and the axis names.
void PaintLogGrid(QPainter& painter, const CLogAxes& axes, const QString& x_label);

// The stage's curve from its pick-up (coming down from the top) to the
// axes' highest current.
QPainterPath StagePath(const CLogAxes& axes, const vlk::TripStage& stage);

// The time at which the fastest of the stages trips, over the axes'
// currents from the lowest pick-up: the relay's characteristic as a whole.
QPainterPath FastestPath(const CLogAxes& axes, const std::vector<vlk::TripStage>& stages);

}  // namespace zek
