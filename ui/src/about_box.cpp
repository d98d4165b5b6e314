#include "ui/about_box.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/control_id.h"
#include "ui/loaded_modules_view.h"

namespace vlk {

namespace {

constexpr std::uint32_t kOk = 1;
constexpr int kIconSize = 48;
constexpr QSize kModulesSize{420, 220};

// The program's own record: the first module listed is the program.
std::optional<VlkModuleVersion> ProgramRecord()
{
    // The empty list is tested first, since front() on it would be undefined.
    const auto modules = ListLoadedModules();
    return modules.empty() ? std::nullopt : modules.front().version;
}

}  // namespace

QString ProgramVersion(const QString& no_version)
{
    const auto record = ProgramRecord();
    return record ? QString::fromStdString(FormatVersion(*record)) : no_version;
}

QString ProgramCopyright()
{
    const auto record = ProgramRecord();
    return record && record->legal_copyright ? QString::fromUtf8(record->legal_copyright) : QString();
}

CAboutBox::CAboutBox(const CAboutTexts& texts, const QIcon& icon, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(texts.caption);
    setWindowIcon(icon);

    // The widgets are made without a parent; the layout installed on the dialog below makes them
    // its children, so they are deleted with it.
    auto* image = new QLabel;
    image->setPixmap(icon.pixmap(kIconSize));
    image->setAccessibleName(texts.caption);
    auto* program = new QLabel(texts.program);
    SetControlId(*program, texts.program_id);
    auto* modules = new CLoadedModulesView(texts.modules_heading, texts.no_version);
    SetControlId(*modules, texts.modules_id);
    modules->setMinimumSize(kModulesSize);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(texts.ok);
    SetControlId(*ok, kOk);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(image, 0, Qt::AlignTop);
    top->addWidget(program, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(modules, 1);
    layout->addWidget(buttons);
}

}  // namespace vlk
