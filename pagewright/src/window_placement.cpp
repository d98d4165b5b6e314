/*
 * Stores a window placement as six comma-separated numbers, reads it back, and moves a rectangle
 * onto a screen. Malformed text is rejected as a whole.
 */
#include "pagewright/window_placement.h"

#include <QStringList>

#include <algorithm>

namespace vlk {
namespace {

constexpr int kShowNormal = 1;
constexpr int kShowMaximised = 3;

qint64 Overlap(const QRect& a, const QRect& b)
{
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

}  // namespace

// Right and bottom are written one past the last pixel: 640 x 420 at (10, 20) gives
// "10,20,650,440,1,0". ParsePlacement takes the 1 off again, since QRect's corner points are
// inclusive.
QString FormatPlacement(const CWindowPlacement& placement)
{
    const QRect& r = placement.normal;
    return QString("%1,%2,%3,%4,%5,%6")
        .arg(r.left())
        .arg(r.top())
        .arg(r.left() + r.width())
        .arg(r.top() + r.height())
        .arg(placement.maximised ? kShowMaximised : kShowNormal)
        .arg(0);
}

std::optional<CWindowPlacement> ParsePlacement(const QString& text)
{
    const QStringList parts = text.split(',');
    if (parts.size() != 6)
        return std::nullopt;
    int numbers[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QRect normal(QPoint(numbers[0], numbers[1]), QPoint(numbers[2] - 1, numbers[3] - 1));
    if (normal.width() <= 0 || normal.height() <= 0)
        return std::nullopt;
    return CWindowPlacement{normal, numbers[4] == kShowMaximised};
}

QRect FitOnScreens(const QRect& rect, const QList<QRect>& screens)
{
    if (screens.isEmpty())
        return rect;
    // Picks the screen that shows most of the rectangle; when none overlaps, the first one wins.
    const QRect screen = *std::max_element(screens.begin(), screens.end(), [&](const QRect& a, const QRect& b) {
        return Overlap(rect, a) < Overlap(rect, b);
    });
    // The size is cut to the screen before the position is clamped, as std::clamp needs an upper
    // bound not below the lower.
    QRect fitted(rect.topLeft(), rect.size().boundedTo(screen.size()));
    fitted.moveLeft(std::clamp(fitted.left(), screen.left(), screen.left() + screen.width() - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), screen.top(), screen.top() + screen.height() - fitted.height()));
    return fitted;
}

}  // namespace vlk
