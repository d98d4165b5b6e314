/*
 * Draws a set's tripping curves as one or two log-log plots and gives the same legend as plain
 * text. PaintTrippingCurves divides the area and calls PaintPlot for each group of stages.
 * PaintPlot derives the axes from the pickups, then paints grid, curves, marks and legend in that
 * order, so that the legend lies on top. The axes are computed once per plot and handed to each
 * step, which keeps curves, dots and grid lines aligned.
 */
#include "views/curve_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "documents/texts.h"
#include "lang/zek_texts.h"
#include "model/para_calc.h"
#include "views/factor_dialog.h"
#include "views/log_plot.h"

namespace zek {
namespace {

using namespace vlk::zek_text;

// Stage names and colours by factor row.
struct CStageLook {
    int row;
    // A text id, resolved when a label is built, so the table itself holds no wording.
    std::uint32_t name;
    QColor colour;
};
const CStageLook kLooks[] = {
    {vlk::param_row::kFactorI1, kStageNameI1, QColor(0, 70, 200)},
    {vlk::param_row::kFactorI2, kStageNameI2, QColor(200, 40, 40)},
    {vlk::param_row::kFactorIe1, kStageNameIe1, QColor(0, 140, 60)},
    {vlk::param_row::kFactorIe2, kStageNameIe2, QColor(180, 100, 0)},
};


const CStageLook& LookOf(const vlk::TripStage& stage)
{
    // A factor row missing from the table gets the look of the first entry, so callers always
    // receive a valid reference into static data.
    for (const CStageLook& look : kLooks)
        if (look.row == stage.factor_row)
            return look;
    return kLooks[0];
}

QString StageLabel(const vlk::TripStage& stage)
{
    const vlk::CParaCalc calc;
    QString label = Text(LookOf(stage).name);
    // A definite-time stage that has a curve shows its name alone; the others also name their
    // characteristic.
    if (stage.shape == vlk::CurveShape::Inverse || stage.without_curve)
        label += "  " + QString::fromStdString(calc.CharacteristicName(stage.characteristic));
    return label;
}

QString NoCurveNote(const vlk::TripStage& stage)
{
    const std::string name = vlk::CParaCalc().CharacteristicName(stage.characteristic);
    return QString::fromStdString(vlk::ZekResources().FormatString(kCurveNoCurve, {name}));
}

CLogAxes AxesFor(const std::vector<vlk::TripStage>& stages, const QRect& plot)
{
    // These start values are reversed on purpose: with no stages, low stays at 1e9 and high at 0,
    // and LogAxesFor answers such a pair with its default range.
    double low = 1e9;
    double high = 0;
    for (const vlk::TripStage& s : stages) {
        low = std::min(low, s.pickup);
        high = std::max(high, s.pickup);
    }
    return LogAxesFor(low, high, plot);
}

void PaintStage(QPainter& painter, const CLogAxes& axes, const vlk::TripStage& stage)
{
    painter.setPen(QPen(LookOf(stage).colour, 2));
    painter.drawPath(StagePath(axes, stage));
}

void PaintMarks(QPainter& painter, const CLogAxes& axes, const std::vector<vlk::TripStage>& stages,
                const std::vector<double>& currents)
{
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::black);
    for (const double current : currents) {
        // The axis minimum is positive, so this also drops a current of zero, whose logarithm X
        // could not place.
        if (current < axes.min_current || current > axes.max_current)
            continue;
        // A current for which TripTime gives no time is marked on the plot's upper edge.
        const double time = vlk::TripTime(stages, current).value_or(kPlotMaxTime);
        painter.drawEllipse(QPointF(axes.X(current), axes.Y(time)), 4, 4);
    }
    painter.setBrush(Qt::NoBrush);
}

void PaintLegend(QPainter& painter, const CLogAxes& axes, const std::vector<vlk::TripStage>& stages, bool marks)
{
    const QFontMetrics metrics = painter.fontMetrics();
    int y = axes.plot.top() + metrics.height() + 6;
    // Each entry is a 20-pixel line, a 6-pixel gap and a 240-pixel text box. The box thus ends 6
    // pixels past the plot, inside the 12-pixel margin PaintPlot leaves on the right.
    const int x = axes.plot.right() - 260;
    for (const vlk::TripStage& stage : stages) {
        painter.setPen(QPen(LookOf(stage).colour, 2));
        painter.drawLine(x, y + metrics.height() / 2, x + 20, y + metrics.height() / 2);
        painter.setPen(Qt::black);
        painter.drawText(x + 26, y, 240, metrics.height(), Qt::AlignLeft, StageLabel(stage));
        y += metrics.height() + 2;
        // Such a stage takes two lines, so y must advance again or the next entry would cover the
        // note.
        if (stage.without_curve) {
            painter.drawText(x + 26, y, 240, metrics.height(), Qt::AlignLeft, NoCurveNote(stage));
            y += metrics.height() + 2;
        }
    }
    if (marks) {
        painter.setBrush(Qt::black);
        painter.drawEllipse(QPointF(x + 10, y + metrics.height() / 2.0), 4, 4);
        painter.setBrush(Qt::NoBrush);
        painter.drawText(x + 26, y, 240, metrics.height(), Qt::AlignLeft, Text(kCurveTrip));
    }
}

void PaintPlot(QPainter& painter, const QRect& area, const QString& title, const std::vector<vlk::TripStage>& stages,
               bool relative, const std::vector<double>& marks)
{
    const QFontMetrics metrics = painter.fontMetrics();
    painter.setPen(Qt::black);
    painter.drawText(area.left(), area.top(), area.width(), metrics.height(), Qt::AlignHCenter, title);
    // The left margin holds the time labels and the bottom one two text lines: current labels,
    // then the axis name. With a text height of 16, 40 pixels are kept below and the texts use 36
    // of them.
    const QRect plot = area.adjusted(kPlotMargin, metrics.height() + 6, -12, -2 * metrics.height() - 8);
    const CLogAxes axes = AxesFor(stages, plot);
    PaintLogGrid(painter, axes, Text(relative ? kCurveMultiples : kCurveAmperes));
    // The clip cuts curves and dots at the plot's edge. It must be undone before the legend, which
    // reaches slightly beyond that edge.
    painter.save();
    painter.setClipRect(plot);
    for (const vlk::TripStage& stage : stages)
        PaintStage(painter, axes, stage);
    PaintMarks(painter, axes, stages, marks);
    painter.restore();
    PaintLegend(painter, axes, stages, !marks.empty());
}

}  // namespace

void PaintTrippingCurves(QPainter& painter, const QRect& area, const vlk::TrippingCurves& curves,
                         const CCurveMarks& marks)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const bool two = !curves.earth.empty();
    const QRect top = two ? QRect(area.left(), area.top(), area.width(), area.height() / 2) : area;
    PaintPlot(painter, top, Text(kCurvePhase), curves.phase, curves.relative, marks.phase);
    if (two) {
        const std::vector<double> earth = marks.earth ? std::vector<double>{*marks.earth} : std::vector<double>{};
        // The lower plot takes what the integer division left over: of a height of 401, the upper
        // gets 200 and the lower 201.
        PaintPlot(painter, QRect(area.left(), top.bottom() + 1, area.width(), area.height() - top.height()),
                  Text(kCurveEarth), curves.earth, curves.relative, earth);
    }
    painter.restore();
}

QStringList CurveLegend(const vlk::TrippingCurves& curves)
{
    QStringList texts{Text(kCurvePhase)};
    // Keeps the order of the painted legend: a stage's label, then its note if it has no curve.
    auto add = [&texts](const std::vector<vlk::TripStage>& stages) {
        for (const vlk::TripStage& stage : stages) {
            texts << StageLabel(stage);
            if (stage.without_curve)
                texts << NoCurveNote(stage);
        }
    };
    add(curves.phase);
    if (!curves.earth.empty()) {
        texts << Text(kCurveEarth);
        add(curves.earth);
    }
    return texts;
}

}  // namespace zek
