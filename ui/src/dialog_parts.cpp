/*
 * Makes a dialog's push button from a text, an id and one of the style's standard icons.
 */
#include "ui/dialog_parts.h"

#include <QPushButton>

#include "ui/control_id.h"

namespace vlk {

QPushButton* DialogButton(const QString& text, std::uint32_t id, QStyle::StandardPixmap image, const QStyle& style)
{
    auto* button = new QPushButton(style.standardIcon(image), text);
    SetControlId(*button, id);
    // Otherwise Enter in a dialog could press it.
    button->setAutoDefault(false);
    return button;
}

}  // namespace vlk
