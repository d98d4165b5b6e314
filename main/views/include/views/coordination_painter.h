#pragma once
// Draws the grading of relays in series: every set's characteristic on one
// log-log plot of time over current (the phase stages, and the earth stages
// in a second plot when a set has them), each set in a colour of its own
// with a legend naming it and its ratio. On paper the page also names the
// sets, their ratios, the margin and the date, and carries the grading
// table under the plots. One routine for the screen, the printer and PDF.
// GUI thread only.

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

#include "model/grading.h"

class QPainter;

namespace zek {

struct CCoordinationPicture {
    std::vector<vlk::GradedSet> sets;  // downstream first, scaled onto the axis
    QStringList ratios;                // as the user typed them; "" for none
    vlk::GradingAxis axis;
    std::vector<vlk::GradeRow> rows;
    double margin = 0.3;
};

// The plots alone, or (axis not ok) its reason.
void PaintCoordination(QPainter& painter, const QRect& area, const CCoordinationPicture& picture);
// A page: the heading lines, the plots and the table.
void PaintCoordinationPage(QPainter& painter, const QRect& page, const CCoordinationPicture& picture,
                           const QString& date);

// The grading table: its column titles and one row's cells, as the window,
// the page and the CSV show them.
QStringList GradeTableHeader(const CCoordinationPicture& picture);
QStringList GradeTableCells(const CCoordinationPicture& picture, const vlk::GradeRow& row);

// The colour of the set at index.
QColor SetColour(std::size_t index);

}  // namespace zek
