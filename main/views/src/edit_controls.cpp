/*
 * Shared parts of the edit dialogs: texts from the resources, the OK and Cancel row, and number
 * fields. ShowNumber and ReadNumber are counterparts that use the same number format, and
 * ReadNumber tells the user itself why an entry is refused. Callers only have to keep the dialog
 * open when it returns nothing.
 */
#include "views/edit_controls.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "lang/zek_texts.h"
#include "ui/control_id.h"
#include "ui/message_box.h"

namespace zek {
namespace {

constexpr std::uint32_t kCancelId = 2;

// Focus and selection are set after the message has been shown, so that the next key typed
// replaces the refused entry.
void Refuse(QLineEdit& edit, std::uint32_t id, const std::string& text)
{
    vlk::ShowMessage(edit.window(), {id, QString::fromStdString(text), {}});
    edit.setFocus();
    edit.selectAll();
}

}  // namespace

QString EditString(std::uint32_t id)
{
    return QString::fromStdString(vlk::ZekResources().String(id));
}

QString EditDialogText(std::uint32_t dialog, std::uint32_t control)
{
    return QString::fromStdString(vlk::ZekResources().Dialog(dialog, control));
}

// Only Cancel is connected here. OK is returned unconnected, because the caller has to check the
// fields before it accepts the dialog.
CDialogButtons AddDialogButtons(QDialog& dialog, QBoxLayout& layout, std::uint32_t dialog_id,
                                std::uint32_t ok_id)
{
    auto* ok = new QPushButton(EditDialogText(dialog_id, ok_id), &dialog);
    auto* cancel = new QPushButton(EditDialogText(dialog_id, kCancelId), &dialog);
    vlk::SetControlId(ok, ok_id);
    vlk::SetControlId(cancel, kCancelId);
    // Enter in a number field then acts like a click on OK.
    ok->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addWidget(ok);
    row->addStretch(1);
    row->addWidget(cancel);
    layout.addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return {ok, cancel};
}

// The accessible name is needed because the field has no label of its own tied to it.
QLineEdit* NewNumberEdit(QDialog& dialog, std::uint32_t id, const QString& accessible_name)
{
    auto* edit = new QLineEdit(&dialog);
    vlk::SetControlId(edit, id);
    edit->setAccessibleName(accessible_name);
    return edit;
}

void ShowNumber(QLineEdit& edit, double value)
{
    edit.setText(QString::fromStdString(FormatEditNumber(value)));
}

// Two refusals with their own messages: text that is no number, and a number outside the limits.
// In both cases the typed text stays in the field. The limits are written as ShowNumber would
// write them.
std::optional<double> ReadNumber(QLineEdit& edit, const CLimits& limits)
{
    using namespace vlk::zek_text;
    const std::optional<double> value = ParseEditNumber(edit.text().toStdString());
    if (!value) {
        Refuse(edit, kEnterNumber, vlk::ZekResources().String(kEnterNumber));
        return std::nullopt;
    }
    if (!limits.Contains(*value)) {
        Refuse(edit, kEnterNumberBetween,
               vlk::ZekResources().FormatString(
                   kEnterNumberBetween, {FormatEditNumber(limits.lower), FormatEditNumber(limits.upper)}));
        return std::nullopt;
    }
    return value;
}

}  // namespace zek
