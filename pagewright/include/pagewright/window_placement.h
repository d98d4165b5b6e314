#pragma once
// A window's placement as the host's profile keeps it: the text
// "left,top,right,bottom,show command,flags" (right and bottom one past the
// last pixel; show command 1 normal, 3 maximised), and a placement brought
// back onto the screens as they are now. GUI thread only.

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace vlk {

struct CWindowPlacement {
    QRect normal;
    bool maximised = false;
};

QString FormatPlacement(const CWindowPlacement& placement);
// Nothing for a text that is not six numbers or a rectangle without area.
std::optional<CWindowPlacement> ParsePlacement(const QString& text);

// The rectangle moved, and shrunk where it must be, into the available
// area that it overlaps most (the first one when it overlaps none).
QRect FitOnScreens(const QRect& rect, const QList<QRect>& screens);

}  // namespace vlk
