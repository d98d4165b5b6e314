/*
 * Lets the user pick the program's language from a list and stores the choice through a language
 * support object that the dialog owns. The constructor has that object enumerate the languages,
 * fills the list from its usable names and remembers the language wanted so far. OK and a double
 * click both end in OnOk, which hands over the selected row and tells the user about a restart
 * when the choice differs from the remembered one.
 */
#include "app/language_dialog.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "documents/texts.h"
#include "lang/language_support.h"
#include "platform/module_version.h"
#include "ui/control_id.h"
#include "ui/message_box.h"

namespace zek {
namespace {

constexpr std::uint32_t kDialog = 169;
constexpr std::uint32_t kList = 1080;
constexpr std::uint32_t kRestartNeeded = 57362;

// The language's name, and its own name where that differs ("German
// (Deutsch)", "English"); the abbreviation for a language Qt does not know.
std::string LanguageName(const vlk::LanguageEntry& entry)
{
    const QLocale locale(QString::fromLatin1(entry.iso639));
    // QLocale falls back to its C locale for a code it cannot place, which is how an unknown
    // language is recognised here.
    if (locale.language() == QLocale::C)
        return entry.abbreviation;
    const QString name = QLocale::languageToString(locale.language());
    const QString native = locale.nativeLanguageName();
    if (locale.language() == QLocale::English || native.isEmpty() || native == name)
        return name.toStdString();
    return (name + " (" + native + ")").toStdString();
}

}  // namespace

std::unique_ptr<vlk::CLanguageSupport> MakeLanguageSupport()
{
    auto support = std::make_unique<vlk::CLanguageSupport>(Text(kApplicationName).toStdString(), std::string(),
                                                           *vlk_module_version());
    // Supplies the names that the dialog's list shows, so it has to be set before the languages
    // are enumerated.
    support->SetDisplayName(LanguageName);
    return support;
}

CLanguageDialog::CLanguageDialog(QWidget* parent)
    : QDialog(parent), support_(MakeLanguageSupport()), list_(new QListWidget(this)),
      ok_(new QPushButton(DialogText(kDialog, 1), this))
{
    setWindowTitle(DialogText(kDialog, 0));
    vlk::SetControlId(list_, kList);
    vlk::SetControlId(ok_, 1);
    list_->setAccessibleName(windowTitle());
    auto* cancel = new QPushButton(DialogText(kDialog, 2), this);
    vlk::SetControlId(cancel, 2);
    support_->EnumerateLanguages();
    // Rows are added in the order of usable_names and never sorted, because OnOk passes the row
    // number back as the index of the language.
    for (const std::string& name : support_->usable_names())
        list_->addItem(QString::fromStdString(name));
    // Taken before any choice is made, so that OnOk can tell a real change from choosing the same
    // language again.
    wanted_ = support_->GetWantedLanguage();
    ok_->setEnabled(false);
    ok_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);

    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { ok_->setEnabled(SelectedRow() >= 0); });
    connect(list_, &QListWidget::itemDoubleClicked, this, &CLanguageDialog::OnOk);
    connect(ok_, &QPushButton::clicked, this, &CLanguageDialog::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CLanguageDialog::~CLanguageDialog() = default;

// The chosen language is the selected row; the current row alone (set by
// focus or the keyboard without selecting) is no choice.
int CLanguageDialog::SelectedRow() const
{
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    return selected.isEmpty() ? -1 : list_->row(selected.front());
}

// A double click does not pass through the OK button's enabled state, so the row is tested here
// again.
void CLanguageDialog::OnOk()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    if (support_->SelectLanguageByIndex(row) != wanted_)
        vlk::ShowMessage(this, {kRestartNeeded, Text(kRestartNeeded), {}, vlk::MessageButtons::Ok,
                                vlk::MessageIcon::Information});
    accept();
}

}  // namespace zek
