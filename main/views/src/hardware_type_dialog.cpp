/*
 * Lets the user pick a hardware type by radio button and returns its number, or 0 when the dialog
 * is cancelled. The number of a choice is also its button id in the group, so the checked id is
 * the result without a further lookup.
 */
#include "views/hardware_type_dialog.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "lang/zek_texts.h"
#include "ui/control_id.h"
#include "ui/modal.h"

namespace zek {
namespace {

constexpr std::uint32_t kDialog = 173;

// Pairs the control id, which selects the text, with the type that is returned.
struct CChoice {
    std::uint32_t id;
    std::int32_t hardware_type;
};
// "Typ  X" (1105) is hidden, as in the template.
constexpr CChoice kChoices[] = {{1106, 1}, {1104, 3}, {1105, 0}};

// Control 0 stands for the dialog's title; 1 and 2 are the two buttons.
QString Text(std::uint32_t control)
{
    return QString::fromStdString(vlk::ZekResources().Dialog(kDialog, control));
}

}  // namespace

std::int32_t AskHardwareType(QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(Text(0));
    auto* layout = new QVBoxLayout(&dialog);
    auto* group = new QButtonGroup(&dialog);
    for (const CChoice& choice : kChoices) {
        auto* radio = new QRadioButton(Text(choice.id), &dialog);
        vlk::SetControlId(radio, choice.id);
        // These ids have to stay non-negative, because QButtonGroup uses -1 for no checked button.
        group->addButton(radio, choice.hardware_type);
        layout->addWidget(radio);
        radio->setVisible(choice.id != 1105);
    }
    // The first entry of kChoices, type 1, is preselected. As the group is exclusive, one button
    // stays checked and checkedId() finds it.
    group->buttons().front()->setChecked(true);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(Text(1), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(Text(2), QDialogButtonBox::RejectRole);
    vlk::SetControlId(ok, 1);
    vlk::SetControlId(cancel, 2);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (vlk::RunModal(dialog) != QDialog::Accepted)
        return 0;
    return group->checkedId();
}

}  // namespace zek
