/*
 * Draws the coordination of several sets from one CCoordinationPicture: the curves on logarithmic
 * axes, the margins between them, a legend and the grading table. PaintCoordination does the plots
 * for a widget or a page, and PaintCoordinationPage puts a heading above them and the table below.
 * The grade rows refer to the sets by index, so rows and sets must come from the same picture.
 * GradeTableHeader and GradeTableCells supply the table's texts, which other code can use for its
 * own table or export. Nothing here keeps state between calls.
 */
#include "views/coordination_painter.h"

#include <QPainter>

#include <algorithm>
#include <limits>

#include "documents/texts.h"
#include "lang/zek_texts.h"
#include "views/log_plot.h"

namespace zek {
namespace {

using namespace vlk::zek_text;

constexpr QColor kColours[] = {
    QColor(0, 70, 200), QColor(200, 40, 40), QColor(0, 140, 60), QColor(180, 100, 0),
    QColor(120, 40, 160), QColor(0, 140, 150), QColor(90, 90, 90), QColor(200, 0, 130),
};

QString UnitText(const vlk::GradingAxis& axis)
{
    switch (axis.unit) {
    case vlk::AxisUnit::PrimaryAmperes:
        return Text(kCoordPrimaryAmperes);
    case vlk::AxisUnit::RelayAmperes:
        return "A";
    case vlk::AxisUnit::Multiples:
        return "x I min";
    }
    return {};
}

// The primary-ampere label is made from the plain ampere label by replacing its "[A]", so the two
// share one text resource.
QString AxisLabel(const vlk::GradingAxis& axis)
{
    switch (axis.unit) {
    case vlk::AxisUnit::PrimaryAmperes:
        return Text(kCurveAmperes).replace("[A]", "[" + Text(kCoordPrimaryAmperes) + "]");
    case vlk::AxisUnit::RelayAmperes:
        return Text(kCurveAmperes);
    case vlk::AxisUnit::Multiples:
        return Text(kCurveMultiples);
    }
    return {};
}

QString LegendText(const CCoordinationPicture& picture, std::size_t i)
{
    const QString name = QString::fromStdString(picture.sets[i].name);
    // The ratios may be fewer than the sets, or hold an empty entry for a set without one; then
    // the name stands alone, with no empty brackets.
    return i < std::size_t(picture.ratios.size()) && !picture.ratios[int(i)].isEmpty()
               ? name + "  (" + picture.ratios[int(i)] + ")"
               : name;
}

void PaintLegend(QPainter& painter, const QRect& plot, const CCoordinationPicture& picture)
{
    const QFontMetrics metrics = painter.fontMetrics();
    // The legend takes half the plot but at most 360 pixels: a plot 1000 wide gives 360, one 500
    // wide gives 250. The line sample uses 20 of these and the text starts at 26, so the name is
    // elided to width - 26.
    const int width = std::min(plot.width() / 2, 360);
    const int x = plot.right() - width;
    int y = plot.top() + metrics.height() + 6;
    for (std::size_t i = 0; i < picture.sets.size(); ++i) {
        painter.setPen(QPen(SetColour(i), 2));
        painter.drawLine(x, y + metrics.height() / 2, x + 20, y + metrics.height() / 2);
        painter.setPen(Qt::black);
        painter.drawText(x + 26, y, width - 26, metrics.height(), Qt::AlignLeft,
                         metrics.elidedText(LegendText(picture, i), Qt::ElideMiddle, width - 26));
        y += metrics.height() + 2;
    }
}

// Each pair's smallest margin as a dashed line between its two curves,
// green where the pair grades, red where it does not.
void PaintMargins(QPainter& painter, const CLogAxes& axes, const CCoordinationPicture& picture, vlk::StageGroup group)
{
    for (const vlk::GradeRow& row : picture.rows) {
        if (row.group != group || !row.current || !row.margin)
            continue;
        // Both times are worked out again from the same axis stages that PaintGroup draws, so the
        // dashed line ends on the curves. If either set does not trip at this current there is no
        // second end, and the pair gets no line.
        const auto down = vlk::TripTime(vlk::AxisStages(picture.sets[row.downstream], group), *row.current);
        const auto up = vlk::TripTime(vlk::AxisStages(picture.sets[row.upstream], group), *row.current);
        if (!down || !up)
            continue;
        const bool grades = row.verdict == vlk::GradeVerdict::Grades;
        painter.setPen(QPen(grades ? QColor(0, 150, 0) : QColor(220, 0, 0), 2, Qt::DashLine));
        const double x = axes.X(*row.current);
        painter.drawLine(QPointF(x, axes.Y(*down)), QPointF(x, axes.Y(*up)));
    }
}

// Draws one stage group in its area: title, grid, curves, margins, then the legend on top. The
// axis range spans the pickups of all sets together, so that their curves share one scale and can
// be compared.
void PaintGroup(QPainter& painter, const QRect& area, const CCoordinationPicture& picture, vlk::StageGroup group)
{
    const QFontMetrics metrics = painter.fontMetrics();
    painter.setPen(Qt::black);
    painter.drawText(area.left(), area.top(), area.width(), metrics.height(), Qt::AlignHCenter,
                     Text(group == vlk::StageGroup::Phase ? kCurvePhase : kCurveEarth));
    // Leaves room for the axis texts: with a font 15 pixels high the plot starts 21 below the
    // area's top, under the title, and ends 38 above its bottom.
    const QRect plot = area.adjusted(kPlotMargin, metrics.height() + 6, -12, -2 * metrics.height() - 8);
    // These start values give way to the first positive pickup. With no stage in the group they
    // stay infinity and 0 and go to LogAxesFor like that.
    double low = std::numeric_limits<double>::infinity(), high = 0;
    for (const vlk::GradedSet& set : picture.sets)
        for (const vlk::TripStage& s : vlk::AxisStages(set, group)) {
            low = std::min(low, s.pickup);
            high = std::max(high, s.pickup);
        }
    const CLogAxes axes = LogAxesFor(low, high, plot);
    PaintLogGrid(painter, axes, AxisLabel(picture.axis));
    painter.save();
    // Curves and margin lines may run past the axis range; the clip keeps them off the labels and
    // the title. It is lifted again by restore() before the legend is drawn.
    painter.setClipRect(plot);
    for (std::size_t i = 0; i < picture.sets.size(); ++i) {
        painter.setPen(QPen(SetColour(i), 2));
        painter.drawPath(FastestPath(axes, vlk::AxisStages(picture.sets[i], group)));
    }
    PaintMargins(painter, axes, picture, group);
    painter.restore();
    PaintLegend(painter, plot, picture);
}

// One set with an earth curve is enough to ask for the second plot; sets without one simply add
// nothing to it.
bool AnyEarth(const CCoordinationPicture& picture)
{
    return std::any_of(picture.sets.begin(), picture.sets.end(),
                       [](const vlk::GradedSet& s) { return !s.curves.earth.empty(); });
}

// Each column as wide as its widest text; where they do not fit, the two
// set columns give up the room (their names elided in the middle).
std::vector<int> ColumnWidths(const QFontMetrics& metrics, const std::vector<QStringList>& lines, int width)
{
    constexpr int kPad = 12;
    constexpr int kMinNameWidth = 60;
    // The first line sets the number of columns, so lines must not be empty and no later line may
    // have more cells than the header.
    std::vector<int> widths(lines.front().size(), 0);
    for (const QStringList& cells : lines)
        for (int c = 0; c < cells.size(); ++c)
            widths[c] = std::max(widths[c], metrics.horizontalAdvance(cells[c]) + kPad);
    int total = 0;
    for (int w : widths)
        total += w;
    if (total > width && widths.size() > 2) {
        // With 500 pixels for columns of 200, 180, 60, 60, 60 and 80, the total of 640 is 140 too
        // wide. The names get 380 - 140 = 240, so 120 each, and the sum is 500 again. They never
        // go below 60 each, even if the table then stays wider than its area.
        const int names = std::max(2 * kMinNameWidth, widths[0] + widths[1] - (total - width));
        widths[0] = widths[1] = names / 2;
    }
    return widths;
}

void PaintTable(QPainter& painter, const QRect& area, const CCoordinationPicture& picture)
{
    std::vector<QStringList> lines{GradeTableHeader(picture)};
    for (const vlk::GradeRow& row : picture.rows)
        lines.push_back(GradeTableCells(picture, row));
    const QFontMetrics metrics = painter.fontMetrics();
    const std::vector<int> widths = ColumnWidths(metrics, lines, area.width());
    painter.setPen(Qt::black);
    int y = area.top();
    for (std::size_t l = 0; l < lines.size(); ++l) {
        int x = area.left();
        for (int c = 0; c < lines[l].size(); ++c) {
            // The 4 pixels held back keep neighbouring texts apart. They come out of the 12 pixels
            // of padding, so a column at its full width does not elide its widest text.
            painter.drawText(x, y, widths[c] - 4, metrics.height(), Qt::AlignLeft,
                             metrics.elidedText(lines[l][c], Qt::ElideMiddle, widths[c] - 4));
            x += widths[c];
        }
        y += metrics.height() + 2;
        // After the header's cells x stands at the right end of the last column, which gives the
        // rule the table's own width rather than the area's.
        if (l == 0)
            painter.drawLine(area.left(), y - 1, x, y - 1);
    }
}

}  // namespace

QColor SetColour(std::size_t index)
{
    return kColours[index % std::size(kColours)];
}

void PaintCoordination(QPainter& painter, const QRect& area, const CCoordinationPicture& picture)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a common axis the curves cannot share a plot, so the reason is written in their
    // place. This exit needs its own restore() to match the save() above.
    if (!picture.axis.ok) {
        painter.setPen(Qt::black);
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(picture.axis.error));
        painter.restore();
        return;
    }
    const bool two = AnyEarth(picture);
    const QRect top = two ? QRect(area.left(), area.top(), area.width(), area.height() / 2) : area;
    PaintGroup(painter, top, picture, vlk::StageGroup::Phase);
    // The lower plot takes what the halving left over: a height of 401 gives 200 above and 201
    // below. QRect::bottom() is the last row inside, hence the + 1.
    if (two)
        PaintGroup(painter, QRect(area.left(), top.bottom() + 1, area.width(), area.height() - top.height()), picture,
                   vlk::StageGroup::Earth);
    painter.restore();
}

void PaintCoordinationPage(QPainter& painter, const QRect& page, const CCoordinationPicture& picture,
                           const QString& date)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const int line = metrics.height() + 2;
    QStringList heading{Text(kCoordTitle), FormattedText(kCoordDate, date),
                        FormattedText(kCoordMarginLine, QString::fromStdString(vlk::FormatMargin(picture.margin)))};
    for (std::size_t i = 0; i < picture.sets.size(); ++i)
        heading << QString::number(i + 1) + ". " + LegendText(picture, i);
    painter.setPen(Qt::black);
    int y = page.top();
    for (const QString& text : heading) {
        painter.drawText(page.left(), y, page.width(), metrics.height(), Qt::AlignLeft,
                         metrics.elidedText(text, Qt::ElideMiddle, page.width()));
        y += line;
    }
    // Room for the header, the rows and one spare line, which makes up for the gap between plots
    // and table. With lines of 17, a page 1100 high, six heading lines and two rows, this is 68;
    // the plots run from 119 to 1030, and the table from 1047 ends its last row by 1098. The plots
    // keep at least 100 pixels however long the table is.
    const int table_height = line * (int(picture.rows.size()) + 1) + line;
    const QRect plots(page.left(), y + line, page.width(), std::max(page.bottom() - y - line - table_height, 100));
    PaintCoordination(painter, plots, picture);
    PaintTable(painter, QRect(page.left(), plots.bottom() + line, page.width(), table_height), picture);
}

QStringList GradeTableHeader(const CCoordinationPicture& picture)
{
    // The order here must match GradeTableCells, which fills the same six columns.
    return {Text(kCoordDownstream), Text(kCoordUpstream),  Text(kCoordStages),
            Text(kCoordSmallest),   FormattedText(kCoordAtCurrent, UnitText(picture.axis)), Text(kCoordVerdict)};
}

QStringList GradeTableCells(const CCoordinationPicture& picture, const vlk::GradeRow& row)
{
    const auto number = [](const std::optional<double>& v, std::string (*format)(double)) {
        // A value that was not found shows as "-", so the cell count of a row never changes.
        return v ? QString::fromStdString(format(*v)) : QString("-");
    };
    QString verdict;
    switch (row.verdict) {
    case vlk::GradeVerdict::Grades:
        verdict = Text(kCoordGrades);
        break;
    case vlk::GradeVerdict::MarginShort:
        verdict = Text(kCoordMarginShort);
        break;
    case vlk::GradeVerdict::UpstreamFirst:
        // When the current from which the upstream set trips alone is known, the verdict names it;
        // otherwise the general text must do.
        if (const auto& alone = row.upstream_alone_from)
            verdict = FormattedText(kCoordUpstreamAlone, QString::fromStdString(vlk::FormatCurrent(*alone)));
        else
            verdict = Text(kCoordUpstreamFirst);
        break;
    case vlk::GradeVerdict::NotCompared:
        verdict = Text(kCoordNotCompared);
        break;
    }
    return {QString::fromStdString(picture.sets[row.downstream].name),
            QString::fromStdString(picture.sets[row.upstream].name),
            Text(row.group == vlk::StageGroup::Phase ? kCurvePhase : kCurveEarth),
            number(row.margin, vlk::FormatMargin),
            number(row.current, vlk::FormatCurrent),
            verdict};
}

}  // namespace zek
