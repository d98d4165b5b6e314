/*
 * Asks for one number within given limits and hands it back, or nothing if the dialog is left any
 * other way than by an accepted OK.
 */
#include "views/value_dialog.h"

#include <QDialog>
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

constexpr std::uint32_t kDialog = 172;
constexpr std::uint32_t kExplanation = 1102;
constexpr std::uint32_t kValueEdit = 1103;
constexpr std::uint32_t kOk = 1;

}  // namespace

std::optional<double> AskValue(QWidget* parent, const CValueRequest& request)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromStdString(request.title));
    // Built once with both limits filled in, then used as the visible text and passed to the edit.
    const QString explanation = QString::fromStdString(
        vlk::ZekResources().FormatString(request.message_id, {request.lower, request.upper}));
    auto* text = new QLabel(explanation, &dialog);
    vlk::SetControlId(text, kExplanation);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    QLineEdit* edit = NewNumberEdit(dialog, kValueEdit, explanation);
    ShowNumber(*edit, request.value);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(text);
    layout->addWidget(edit, 0, Qt::AlignHCenter);
    const CDialogButtons buttons = AddDialogButtons(dialog, *layout, kDialog, kOk);

    // Filled by the OK handler through a reference, which stays valid because RunModal blocks
    // until the dialog ends.
    std::optional<double> value;
    QObject::connect(buttons.ok, &QPushButton::clicked, &dialog, [&] {
        // A refused entry gives no value, so the dialog stays open for another try.
        value = ReadNumber(*edit, {request.lower, request.upper});
        if (value)
            dialog.accept();
    });
    if (vlk::RunModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return value;
}

}  // namespace zek
