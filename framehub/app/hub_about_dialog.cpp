/*
 * Builds the About box once, in the constructor, from the hub's text table and the list of loaded
 * modules. ProgramText makes the line beside the icon out of the first listed module, and the
 * module view below shows the modules with their versions. The box keeps no state of its own; its
 * OK button ends it through accept().
 */
#include "hub_about_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "framehub/framehub_texts.h"
#include "hub_icons.h"
#include "hub_texts.h"
#include "platform/module_version.h"
#include "ui/control_id.h"
#include "ui/loaded_modules_view.h"

namespace framehub {

namespace {

constexpr std::uint32_t kProgramText = 1010;
constexpr std::uint32_t kModulesText = 1006;
constexpr std::uint32_t kOk = 1;
constexpr int kIconSize = 48;

// "Frame Hub", the program's version and its copyright.
QString ProgramText()
{
    const auto modules = vlk::ListLoadedModules();
    QString version = HubString(text::kVersionNotAvailable);
    QString copyright;
    if (!modules.empty() && modules.front().version) {
        version = QString::fromStdString(vlk::FormatVersion(*modules.front().version));
        copyright = QString::fromUtf8(modules.front().version->legal_copyright);
    }
    return FillText(HubString(text::kAboutProgram), {HubString(text::kFrameHub), version, copyright});
}

}  // namespace

CHubAboutDialog::CHubAboutDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(HubDialogText(text::kDialogAbout, 0));
    setWindowIcon(HubIcon());

    // The widgets are made without a parent; the layouts below hand them to the dialog, which then
    // deletes them.
    auto* icon = new QLabel;
    icon->setPixmap(HubIcon().pixmap(kIconSize));
    icon->setAccessibleName(HubString(text::kFrameHub));
    auto* program = new QLabel(ProgramText());
    vlk::SetControlId(*program, kProgramText);
    auto* modules = new vlk::CLoadedModulesView(HubString(text::kUsedModules), HubString(text::kVersionNotAvailable));
    vlk::SetControlId(*modules, kModulesText);
    modules->setMinimumSize(420, 220);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(HubDialogText(text::kDialogAbout, kOk));
    vlk::SetControlId(*ok, kOk);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(program, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // Only the module list stretches downwards, so a taller dialog shows more modules.
    layout->addWidget(modules, 1);
    layout->addWidget(buttons);
}

}  // namespace framehub
