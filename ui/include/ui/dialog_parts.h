#pragma once
// Small pieces the servers' dialogs share: the wait cursor while a slow
// step runs (ui/wait_cursor.h), and a push button with its control id that Enter does not
// press (the dialogs' Enter does nothing). GUI thread only.

#include <QString>
#include <QStyle>

#include <cstdint>

#include "ui/wait_cursor.h"

class QPushButton;

namespace vlk {

// A button with the style's standard image, its text and control id; not a
// default button, so that Enter in its dialog does not press it.
QPushButton* DialogButton(const QString& text, std::uint32_t id, QStyle::StandardPixmap image, const QStyle& style);

}  // namespace vlk
