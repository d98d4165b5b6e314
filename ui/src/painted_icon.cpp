/*
 * Draws square icons in code: a rounded, coloured tile with a few bold letters centred on it. One
 * function does the drawing for both the normal look and a greyed, struck-through one, and the
 * icon builder renders the tile afresh at each size, so small icons are not scaled down from large
 * ones.
 */
#include "ui/painted_icon.h"

#include <QFont>
#include <QPainter>

namespace vlk {

namespace {

constexpr int kIconSizes[] = {16, 22, 32, 48, 64, 128};

QPixmap Tile(const QColor& colour, const QString& letters, int size, bool available)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = available ? colour : QColor(205, 205, 205);
    // Leaves room for the outline, half of which falls outside the rectangle: at size 32 the
    // margin is 2 and the pen about 1.3 wide.
    const qreal margin = size / 16.0;
    const QRectF tile(margin, margin, size - 2 * margin, size - 2 * margin);
    painter.setPen(QPen(fill.darker(150), qMax(1.0, size / 24.0)));
    painter.setBrush(fill);
    painter.drawRoundedRect(tile, size / 6.0, size / 6.0);
    QFont font = painter.font();
    font.setBold(true);
    // Three or more letters get the smaller factor to fit the tile: at size 32, two letters are 13
    // pixels high and three are 10. At size 16 three would come to 5, which the floor raises to 6.
    font.setPixelSize(qMax(6, static_cast<int>(size * (letters.size() > 2 ? 0.32 : 0.42))));
    painter.setFont(font);
    painter.setPen(available ? QColor(Qt::white) : QColor(120, 120, 120));
    painter.drawText(tile, Qt::AlignCenter, letters);
    if (!available) {
        painter.setPen(QPen(QColor(200, 30, 30, 170), qMax(1.0, size / 20.0)));
        painter.drawLine(tile.topLeft(), tile.bottomRight());
    }
    return pixmap;
}

}  // namespace

QPixmap PaintedTile(const QColor& colour, const QString& letters, int size)
{
    return Tile(colour, letters, size, true);
}

QPixmap PaintedUnavailableTile(const QColor& colour, const QString& letters, int size)
{
    return Tile(colour, letters, size, false);
}

QIcon PaintedIcon(const QColor& colour, const QString& letters)
{
    QIcon icon;
    for (int size : kIconSizes)
        icon.addPixmap(PaintedTile(colour, letters, size));
    return icon;
}

}  // namespace vlk
