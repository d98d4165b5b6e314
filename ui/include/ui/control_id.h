#pragma once
// Controls carry the number their dialog or window gives them (the object
// name is the number), so tests and the language texts find them by it.

#include <QString>
#include <QWidget>

#include <cstdint>

namespace vlk {

inline void SetControlId(QWidget* control, std::uint32_t id)
{
    control->setObjectName(QString::number(id));
}

template <typename T>
T* FindControl(const QWidget* parent, std::uint32_t id)
{
    return parent->findChild<T*>(QString::number(id));
}

}  // namespace vlk
