/*
 * Asks for a factor between two limits, or for switching it off by a lock box. The answer travels
 * in a CFactorResult that the OK handler fills before it closes the dialog; the dialog's own
 * return code is not used. Cancel leaves that result as it was initialised.
 */
#include "views/factor_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "lang/zek_texts.h"
#include "ui/control_id.h"
#include "ui/modal.h"
#include "views/edit_controls.h"

namespace zek {
namespace {

constexpr std::uint32_t kDialog = 171;
constexpr std::uint32_t kExplanation = 1101;
constexpr std::uint32_t kFactorEdit = 1099;
constexpr std::uint32_t kLock = 1100;
constexpr std::uint32_t kOk = 1054;
constexpr std::uint32_t kExplanationText = 1495;

}  // namespace

CFactorResult AskFactor(QWidget* parent, const CFactorRequest& request)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromStdString(request.title));
    const QString explanation = QString::fromStdString(vlk::ZekResources().FormatString(
        kExplanationText, {vlk::ZekResources().String(request.name_id), request.lower, request.upper}));
    auto* text = new QLabel(explanation, &dialog);
    vlk::SetControlId(text, kExplanation);
    text->setWordWrap(true);
    // The explanation, which names the factor and its limits, doubles as the accessible name.
    QLineEdit* edit = NewNumberEdit(dialog, kFactorEdit, explanation);
    ShowNumber(*edit, request.factor);
    // Lock and field exclude each other: this sets the initial state and the toggled handler below
    // keeps it while the dialog is open.
    edit->setEnabled(!request.locked);
    auto* lock = new QCheckBox(EditDialogText(kDialog, kLock), &dialog);
    vlk::SetControlId(lock, kLock);
    lock->setChecked(request.locked);
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(lock);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(text);
    layout->addLayout(row);
    const CDialogButtons buttons = AddDialogButtons(dialog, *layout, kDialog, kOk);
    QObject::connect(lock, &QCheckBox::toggled, edit, [edit](bool locked) { edit->setEnabled(!locked); });

    CFactorResult result;
    QObject::connect(buttons.ok, &QPushButton::clicked, &dialog, [&] {
        // The lock is tested first, so a number left in the disabled field is neither read nor
        // refused. Closing by reject does no harm, since the caller looks at result.answer.
        if (lock->isChecked()) {
            result.answer = FactorAnswer::SwitchedOff;
            dialog.reject();
            return;
        }
        const std::optional<double> factor = ReadNumber(*edit, {request.lower, request.upper});
        // ReadNumber has already shown the message; returning keeps the dialog open for another
        // try.
        if (!factor)
            return;
        result = {FactorAnswer::Factor, *factor};
        dialog.accept();
    });
    // The handler refers to local variables, which is sound because the modal call returns before
    // they go out of scope.
    vlk::RunModal(dialog);
    return result;
}

}  // namespace zek
