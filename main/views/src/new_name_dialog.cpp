/*
 * Asks for a name and returns it only once the caller's adapt function leaves it unchanged. A name
 * that adapt alters is put back into the field for the user to see and confirm with another OK.
 * Cancel gives no value.
 */
#include "views/new_name_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "lang/zek_texts.h"
#include "ui/control_id.h"
#include "ui/modal.h"

namespace zek {
namespace {

constexpr std::uint32_t kDialog = 175;
constexpr std::uint32_t kEdit = 1107;

QString Text(std::uint32_t control)
{
    return QString::fromStdString(vlk::ZekResources().Dialog(kDialog, control));
}

}  // namespace

// The function adapt must leave its own results alone. If it changed them again each time, OK
// could never close the dialog.
std::optional<QString> AskNewName(QWidget* parent, const QString& name, const NameAdapter& adapt)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(Text(0));
    auto* group = new QGroupBox(&dialog);
    auto* edit = new QLineEdit(name, group);
    vlk::SetControlId(edit, kEdit);
    edit->setAccessibleName(dialog.windowTitle());
    auto* group_layout = new QVBoxLayout(group);
    group_layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(Text(1), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(Text(2), QDialogButtonBox::RejectRole);
    vlk::SetControlId(ok, 1);
    vlk::SetControlId(cancel, 2);
    ok->setDefault(true);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(group);
    layout->addWidget(buttons);

    QString confirmed;
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        const std::optional<QString> adapted = adapt(edit->text());
        // Without a value from adapt the name is refused: the dialog stays open and the text stays
        // as typed.
        if (!adapted)
            return;
        // If adapt turns "a b" into "a_b", the first OK only shows "a_b". The second one finds it
        // unchanged and returns it.
        if (*adapted != edit->text()) {
            edit->setText(*adapted);
            edit->setFocus();
            return;
        }
        confirmed = *adapted;
        dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The confirmed name is set just before accept, so it is meaningful only on this path.
    if (vlk::RunModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return confirmed;
}

}  // namespace zek
