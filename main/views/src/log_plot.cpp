/*
 * Maps currents and times to pixels on a log-log plot and builds the grid and curve shapes from
 * that mapping. LogAxesFor comes first, as the other functions need its range of whole decades.
 * The paths are already in pixels, so they fit only the axes they were made with and must be built
 * anew when the plot's size changes.
 */
#include "views/log_plot.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "documents/texts.h"
#include "lang/zek_texts.h"

namespace zek {
namespace {

QString Number(double value)
{
    return QString::number(value, 'g', 4);
}

}  // namespace

// Gives the share of the logarithmic range: with axes from 1 to 1000, a current of 10 lies a third
// of the way across. The current must be positive; one outside the range lands outside the plot.
double CLogAxes::X(double current) const
{
    const double f = std::log10(current / min_current) / std::log10(max_current / min_current);
    return plot.left() + f * plot.width();
}

double CLogAxes::Y(double time) const
{
    // Clamping keeps a time of zero away from the logarithm and puts it on the lower edge.
    const double t = std::clamp(time, kPlotMinTime, kPlotMaxTime);
    const double f = std::log10(t / kPlotMinTime) / std::log10(kPlotMaxTime / kPlotMinTime);
    return plot.bottom() - f * plot.height();
}

CLogAxes LogAxesFor(double lowest_pickup, double highest_pickup, const QRect& plot)
{
    // The negated comparisons also catch NaN, besides zero and the reversed pair that AxesFor
    // passes for an empty list.
    if (!(lowest_pickup > 0) || !(highest_pickup >= lowest_pickup))
        lowest_pickup = highest_pickup = 1;
    // Rounds half the lowest and twenty times the highest pickup outwards to powers of ten:
    // pickups of 5 and 40 give 2.5 and 800, hence axes from 1 to 1000.
    return {plot, std::pow(10.0, std::floor(std::log10(lowest_pickup / 2))),
            std::pow(10.0, std::ceil(std::log10(highest_pickup * 20)))};
}

void PaintLogGrid(QPainter& painter, const CLogAxes& axes, const QString& x_label)
{
    const QPen grid(QColor(215, 215, 215), 0);
    painter.setPen(grid);
    painter.setBrush(Qt::NoBrush);
    const QFontMetrics metrics = painter.fontMetrics();
    // The small tolerance keeps the last decade's line if repeated multiplication ends slightly
    // above the limit.
    for (double c = axes.min_current; c <= axes.max_current * 1.0001; c *= 10) {
        const int x = static_cast<int>(axes.X(c));
        painter.drawLine(x, axes.plot.top(), x, axes.plot.bottom());
        painter.setPen(Qt::black);
        painter.drawText(x - 30, axes.plot.bottom() + 4, 60, metrics.height(), Qt::AlignHCenter, Number(c));
        painter.setPen(grid);
    }
    for (double t = kPlotMinTime; t <= kPlotMaxTime * 1.0001; t *= 10) {
        const int y = static_cast<int>(axes.Y(t));
        painter.drawLine(axes.plot.left(), y, axes.plot.right(), y);
        painter.setPen(Qt::black);
        painter.drawText(axes.plot.left() - kPlotMargin, y - metrics.height() / 2, kPlotMargin - 4, metrics.height(),
                         Qt::AlignRight | Qt::AlignVCenter, Number(t));
        painter.setPen(grid);
    }
    painter.setPen(Qt::black);
    painter.drawRect(axes.plot);
    painter.drawText(axes.plot.left(), axes.plot.bottom() + metrics.height() + 4, axes.plot.width(),
                     metrics.height(), Qt::AlignRight, x_label);
    painter.drawText(axes.plot.left() + 4, axes.plot.top() + 2, axes.plot.width(), metrics.height(), Qt::AlignLeft,
                     Text(vlk::zek_text::kCurveTime));
}

QPainterPath StagePath(const CLogAxes& axes, const vlk::TripStage& stage)
{
    QPainterPath path;
    // Starts on the upper edge, so that the pickup shows as a vertical line down to the curve.
    path.moveTo(axes.X(stage.pickup), axes.Y(kPlotMaxTime));
    if (stage.shape == vlk::CurveShape::DefiniteTime) {
        path.lineTo(axes.X(stage.pickup), axes.Y(stage.time));
        path.lineTo(axes.X(axes.max_current), axes.Y(stage.time));
        return path;
    }
    for (const auto& [current, time] : vlk::CurvePoints(stage, axes.max_current, 200))
        path.lineTo(axes.X(current), axes.Y(time));
    return path;
}

QPainterPath FastestPath(const CLogAxes& axes, const std::vector<vlk::TripStage>& stages)
{
    QPainterPath path;
    if (stages.empty())
        return path;
    constexpr int kSamples = 300;
    // Each pickup is sampled at its value and just above it, so a stage cutting in appears as a
    // steep step and not as a slope between two samples.
    constexpr double kAbove = 1.0 + 1e-9;
    double lowest = stages.front().pickup;
    std::vector<double> currents;
    for (const vlk::TripStage& s : stages) {
        lowest = std::min(lowest, s.pickup);
        currents.push_back(s.pickup);
        currents.push_back(s.pickup * kAbove);
    }
    // 300 samples span 299 intervals, spaced evenly on the logarithmic axis.
    const double step = std::log(axes.max_current / lowest) / (kSamples - 1);
    for (int i = 0; i < kSamples; ++i)
        currents.push_back(lowest * std::exp(step * i));
    // The pickups were added out of order; unsorted, the line would run backwards.
    std::sort(currents.begin(), currents.end());
    path.moveTo(axes.X(lowest), axes.Y(kPlotMaxTime));
    for (double current : currents)
        if (const auto t = vlk::TripTime(stages, current); t && current <= axes.max_current)
            path.lineTo(axes.X(current), axes.Y(*t));
    return path;
}

}  // namespace zek
