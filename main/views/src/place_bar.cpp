/*
 * Makes a thin bar whose colour shows the place it is given.
 */
#include "views/place_bar.h"

#include <QFrame>

#include "ui/control_id.h"

namespace zek {

QColor PlaceColour(SetPlace place)
{
    switch (place) {
    case SetPlace::Relay:
        return {0, 0, 255};
    case SetPlace::Pc:
        return {255, 255, 0};
    case SetPlace::Palm:
        return {0, 160, 0};
    case SetPlace::None:
        break;
    }
    // None, like a value outside the enumeration, gives an invalid QColor.
    return {};
}

QFrame* MakePlaceBar(std::uint32_t control_id, SetPlace place, QWidget* parent)
{
    auto* bar = new QFrame(parent);
    vlk::SetControlId(bar, control_id);
    bar->setFixedHeight(4);
    // The palette's Window colour shows only if the widget fills its own background.
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, PlaceColour(place));
    bar->setPalette(palette);
    return bar;
}

}  // namespace zek
