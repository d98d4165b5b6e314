/*
 * Turns a window's rectangle and state into six comma-separated numbers and back, and restores a
 * window from them. Right and bottom are exclusive in the text but inclusive in QRect, so parsing
 * subtracts one and formatting adds it. Before a rectangle is applied, it is shrunk and shifted to
 * fit one of the present screens.
 */
#include "ui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace vlk {

namespace {

constexpr int kFieldCount = 6;

qint64 Area(const QRect& rect)
{
    // Widened before multiplying, so that large sides do not overflow int. Rectangles that do not
    // meet have an invalid intersection and count as 0.
    return rect.isValid() ? qint64(rect.width()) * rect.height() : 0;
}

}  // namespace

QList<QRect> AvailableScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
}

std::optional<CWindowPlacement> ParsePlacement(const QString& text)
{
    const QStringList fields = text.split(QLatin1Char(','));
    // split keeps empty fields, so "1,2,,4,5,6" passes this count and fails at toInt instead.
    if (fields.size() != kFieldCount)
        return std::nullopt;
    int numbers[kFieldCount];
    for (int i = 0; i < kFieldCount; ++i) {
        bool ok = false;
        numbers[i] = fields[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // No window is larger than QWIDGETSIZE_MAX: coordinates beyond it (a
    // damaged value) would overflow the rectangle's size.
    for (int i = 0; i < 4; ++i) {
        if (numbers[i] < -QWIDGETSIZE_MAX || numbers[i] > QWIDGETSIZE_MAX)
            return std::nullopt;
    }
    CWindowPlacement placement;
    // "10,20,110,70,..." gives a rectangle 100 wide and 50 high whose right() is 109.
    placement.normal = QRect(QPoint(numbers[0], numbers[1]), QPoint(numbers[2] - 1, numbers[3] - 1));
    placement.show_state = numbers[4];
    placement.flags = numbers[5];
    if (placement.normal.isEmpty())
        return std::nullopt;
    return placement;
}

QString FormatPlacement(const CWindowPlacement& placement)
{
    const QRect& r = placement.normal;
    return QStringLiteral("%1,%2,%3,%4,%5,%6")
        .arg(r.left())
        .arg(r.top())
        .arg(r.right() + 1)
        .arg(r.bottom() + 1)
        .arg(placement.show_state)
        .arg(placement.flags);
}

QRect ClampOntoScreens(const QRect& rect, const QList<QRect>& screen_areas)
{
    if (screen_areas.isEmpty())
        return rect;
    const QRect area = *std::max_element(screen_areas.begin(), screen_areas.end(), [&](const QRect& a, const QRect& b) {
        return Area(a.intersected(rect)) < Area(b.intersected(rect));
    });
    // Without any overlap the greatest area is 0 and the first screen is used.
    const QRect target = Area(area.intersected(rect)) > 0 ? area : screen_areas.first();
    // The size is bounded first, so that the upper limits below cannot fall under the lower ones,
    // which std::clamp requires. On an area 1920 wide, a window 400 wide at left 1800 moves to
    // 1520.
    QRect clamped(rect.topLeft(), rect.size().boundedTo(target.size()));
    clamped.moveLeft(std::clamp(clamped.left(), target.left(), target.right() + 1 - clamped.width()));
    clamped.moveTop(std::clamp(clamped.top(), target.top(), target.bottom() + 1 - clamped.height()));
    return clamped;
}

CWindowPlacement PlacementOf(const QWidget& window)
{
    CWindowPlacement placement;
    // For a maximized window this is the rectangle it returns to when restored.
    placement.normal = window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    if (window.isMaximized())
        placement.show_state = CWindowPlacement::kShowMaximized;
    else if (window.isMinimized())
        placement.show_state = CWindowPlacement::kShowMinimized;
    return placement;
}

void ApplyPlacement(QWidget& window, const CWindowPlacement& placement)
{
    // Set before maximizing, so that restoring the window leads back to this rectangle. A
    // minimized state is not applied.
    window.setGeometry(ClampOntoScreens(placement.normal, AvailableScreenAreas()));
    if (placement.show_state == CWindowPlacement::kShowMaximized)
        window.setWindowState(Qt::WindowMaximized);
}

}  // namespace vlk
