#pragma once
// Icons drawn in code, for the servers' windows, tray icons and lists: a
// rounded tile in a colour with up to three letters, and the same tile
// greyed and crossed out for something that is not available. GUI thread.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace vlk {

QPixmap PaintedTile(const QColor& colour, const QString& letters, int size);
QPixmap PaintedUnavailableTile(const QColor& colour, const QString& letters, int size);
// The tile in the sizes a window icon and a tray icon take.
QIcon PaintedIcon(const QColor& colour, const QString& letters);

}  // namespace vlk
