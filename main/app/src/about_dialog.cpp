#include "app/about_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/texts.h"
#include "platform/module_version.h"
#include "ui/control_id.h"

namespace zek {
namespace {

constexpr std::uint32_t kDialog = 100;
constexpr std::uint32_t kReleaseText = 1098;
constexpr std::uint32_t kProgramName = 1477;

}  // namespace

QStringList LoadedModuleLines()
{
    QStringList lines;
    for (const vlk::LoadedModule& module : vlk::ListLoadedModules()) {
        const QString name = QString::fromStdString(module.file_name);
        lines << (module.version ? name + "  V " + QString::fromStdString(vlk::FormatVersion(*module.version))
                                 : name + " version not available.");
    }
    return lines;
}

CAboutDialog::CAboutDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(DialogText(kDialog, 0));
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(":/zek/icons/zek.svg").pixmap(48, 48));
    auto* name = new QLabel("<b>" + Text(kProgramName).toHtmlEscaped() + "</b>", this);
    auto* release = new QLabel(QString::fromStdString(vlk::ZekResources().FormatDialog(
                                   kDialog, kReleaseText, {std::string(kRelease), std::string(kBuild)})),
                               this);
    vlk::SetControlId(release, kReleaseText);
    auto* modules_label = new QLabel(DialogText(kDialog, vlk::zek_text::kStatic1), this);
    auto* modules = new QPlainTextEdit(LoadedModuleLines().join('\n'), this);
    modules->setReadOnly(true);
    modules->setLineWrapMode(QPlainTextEdit::NoWrap);
    modules->setAccessibleName(modules_label->text());
    modules_label->setBuddy(modules);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(DialogText(kDialog, 1), QDialogButtonBox::AcceptRole);
    vlk::SetControlId(ok, 1);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* head = new QHBoxLayout;
    head->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(name);
    texts->addWidget(release);
    head->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(modules_label);
    layout->addWidget(modules, 1);
    layout->addWidget(buttons);
    resize(480, 360);
}

}  // namespace zek
