#pragma once
// A control's number from its window's resources, kept as its object name
// ("1001"), so that tests, tools and the language texts find a window's
// controls by the same numbers as its texts.

#include <QString>
#include <QWidget>

#include <cstdint>

namespace vlk {

inline void SetControlId(QWidget& control, std::uint32_t id)
{
    control.setObjectName(QString::number(id));
}

inline void SetControlId(QWidget* control, std::uint32_t id)
{
    SetControlId(*control, id);
}

template <typename Control>
Control* FindControl(const QWidget& window, std::uint32_t id)
{
    return window.findChild<Control*>(QString::number(id));
}

template <typename Control>
Control* FindControl(const QWidget* window, std::uint32_t id)
{
    return FindControl<Control>(*window, id);
}

}  // namespace vlk
