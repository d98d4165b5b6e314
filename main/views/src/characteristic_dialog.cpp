/*
 * Builds a modal dialog from a table of radios and returns the chosen one's position as the code.
 * The same index serves as table position, button group id and result, so no separate mapping is
 * needed.
 */
#include "views/characteristic_dialog.h"

#include <QButtonGroup>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/control_id.h"
#include "ui/modal.h"
#include "views/edit_controls.h"

namespace zek {
namespace {

constexpr std::uint32_t kDialog = 152;
constexpr std::uint32_t kOk = 1;

// Radio and name string of each code, in code order.
struct CChoice {
    std::uint32_t radio;
    std::uint32_t name;
};
// The order is the meaning: an entry's index is the code returned, so entries can't be sorted or
// inserted in between. The last entry's ids don't continue the sequence, which is why both are
// listed, not computed.
constexpr CChoice kChoices[] = {
    {1045, 1467}, {1046, 1468}, {1047, 1469}, {1048, 1470},
    {1049, 1471}, {1050, 1472}, {1051, 1473}, {1117, 57368},
};

}  // namespace

std::optional<std::uint8_t> AskCharacteristic(QWidget* parent, std::uint8_t code)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(EditDialogText(kDialog, 0));
    auto* layout = new QVBoxLayout(&dialog);
    auto* radios = new QButtonGroup(&dialog);
    for (std::size_t i = 0; i < std::size(kChoices); ++i) {
        auto* radio = new QRadioButton(EditString(kChoices[i].name), &dialog);
        vlk::SetControlId(radio, kChoices[i].radio);
        radios->addButton(radio, static_cast<int>(i));
        radio->setChecked(i == code);
        layout->addWidget(radio);
    }
    const CDialogButtons buttons = AddDialogButtons(dialog, *layout, kDialog, kOk);
    // A code such as 9 matches no index above, checkedId() is then -1 and OK starts disabled until
    // a radio is clicked.
    buttons.ok->setEnabled(radios->checkedId() >= 0);
    QObject::connect(radios, &QButtonGroup::idClicked, buttons.ok, [ok = buttons.ok] { ok->setEnabled(true); });
    QObject::connect(buttons.ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    if (vlk::RunModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    // Accepting needs an enabled OK, hence a checked radio, so the id is 0..7 and fits the cast.
    return static_cast<std::uint8_t>(radios->checkedId());
}

}  // namespace zek
