#pragma once
// A window's saved placement, as the settings keep it: six numbers
// "left,top,right,bottom,show state,flags" (right and bottom one past the
// last pixel; show state 1 normal, 2 minimised, 3 maximised). A placement
// that would put the window off every screen is moved onto a screen, so
// that a window saved on a monitor that is gone does not open unseen.
// GUI thread only.

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

class QWidget;

namespace vlk {

struct CWindowPlacement {
    static constexpr int kShowNormal = 1;
    static constexpr int kShowMinimized = 2;
    static constexpr int kShowMaximized = 3;

    QRect normal;  // the window's normal geometry (without the frame)
    int show_state = kShowNormal;
    int flags = 0;
};

// Nothing unless the text is six integers separated by commas, the
// rectangle's four within +-QWIDGETSIZE_MAX, and the rectangle is not empty.
std::optional<CWindowPlacement> ParsePlacement(const QString& text);
QString FormatPlacement(const CWindowPlacement& placement);

// The rectangle moved, and shrunk where it is larger, into the screen area
// that it overlaps most; into the first area when it overlaps none. Unchanged
// without screens.
QRect ClampOntoScreens(const QRect& rect, const QList<QRect>& screen_areas);
// The available areas of the present screens.
QList<QRect> AvailableScreenAreas();

// The placement of a window, and a window given a placement (clamped onto
// the available areas of the present screens).
CWindowPlacement PlacementOf(const QWidget& window);
void ApplyPlacement(QWidget& window, const CWindowPlacement& placement);

}  // namespace vlk
