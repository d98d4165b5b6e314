#pragma once
// What the parameter edit dialogs (151, 152, 171, 172) share: their texts
// by number, the row of "OK" and "Cancel", and the number edit with its
// check against the limits (a refused entry is explained by a message and
// keeps the focus on the edit). GUI thread only.

#include <QString>

#include <cstdint>
#include <optional>

#include "views/edit_values.h"

class QBoxLayout;
class QDialog;
class QLineEdit;
class QPushButton;

namespace zek {

QString EditString(std::uint32_t id);
QString EditDialogText(std::uint32_t dialog, std::uint32_t control);

struct CDialogButtons {
    QPushButton* ok;
    QPushButton* cancel;  // rejects the dialog
};

// Appends "OK" (the default button, control ok_id) and "Cancel" (control 2)
// of the dialog's texts; what OK does is the caller's.
CDialogButtons AddDialogButtons(QDialog& dialog, QBoxLayout& layout, std::uint32_t dialog_id,
                                std::uint32_t ok_id);

QLineEdit* NewNumberEdit(QDialog& dialog, std::uint32_t id, const QString& accessible_name);
void ShowNumber(QLineEdit& edit, double value);

// The edit's number when it is one within the limits; otherwise the
// message saying what is wanted, the focus on the edit, and nothing.
std::optional<double> ReadNumber(QLineEdit& edit, const CLimits& limits);

}  // namespace zek
