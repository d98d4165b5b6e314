/*
 * Lets the user pick a folder in a tree or type its path, and offers to create one that does not
 * exist. A selection in the tree is copied into the path field, while typing does not move the
 * tree. PathToCheck decides which path counts, both for enabling OK and for OnOk. OnOk stores the
 * path and accepts only after every check has passed, so a refusal leaves the dialog open for
 * another try.
 */
#include "ui/folder_browser.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "lang/resource_table.h"
#include "lang/zek_texts.h"
#include "ui/control_id.h"
#include "ui/folder_path.h"
#include "ui/folder_tree_ctrl.h"
#include "ui/message_box.h"
#include "ui/modal.h"

namespace vlk {

CFolderBrowser::CFolderBrowser(const ResourceTable& texts, const QString& caption, const QString& prompt,
                               const QString& start_folder, QWidget* owner)
    : QDialog(owner),
      texts_(texts),
      tree_(new CFolderTreeCtrl(this)),
      edit_(new QLineEdit(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    if (!caption.isEmpty())
        setWindowTitle(caption);
    auto* prompt_label = new QLabel(prompt, this);
    prompt_label->setWordWrap(true);
    tree_->setAccessibleName(prompt);
    edit_->setAccessibleName(prompt);
    SetControlId(edit_, kPathEditId);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt_label);
    layout->addWidget(edit_);
    layout->addWidget(tree_, 1);
    layout->addWidget(buttons_);
    resize(420, 460);

    const QString start = start_folder.isEmpty() ? QDir::currentPath() : start_folder;
    // Both controls get the start folder before their signals are connected, so the tree's
    // selection cannot overwrite the path field here. The UpdateOk call at the end makes up for
    // the signals missed.
    tree_->SelectPath(start);
    edit_->setText(start);
    connect(tree_, &CFolderTreeCtrl::SelectedPathChanged, this, [this](const QString& path) {
        if (!path.isEmpty())
            edit_->setText(path);
        UpdateOk();
    });
    connect(edit_, &QLineEdit::textChanged, this, &CFolderBrowser::UpdateOk);
    connect(buttons_, &QDialogButtonBox::accepted, this, &CFolderBrowser::OnOk);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    UpdateOk();
}

int CFolderBrowser::Run()
{
    // Every result but acceptance becomes -1, which is also true as a condition, so compare the
    // result with 1.
    return RunModal(*this) == QDialog::Accepted ? 1 : -1;
}

QString CFolderBrowser::PathToCheck() const
{
    // The typed path wins; the tree's selection counts only when the text expands to nothing.
    const QString typed = ExpandFolderPath(edit_->text());
    return typed.isEmpty() ? tree_->SelectedPath() : typed;
}

void CFolderBrowser::UpdateOk()
{
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(!PathToCheck().isEmpty());
}

bool CFolderBrowser::Ask(std::uint32_t id, const QString& path)
{
    const QString text = QString::fromStdString(texts_.FormatString(id, {path.toStdString()}));
    // Any answer but Yes counts as a no.
    return ShowMessage(this, {id, text, windowTitle(), MessageButtons::YesNo, MessageIcon::Question}) ==
           MessageAnswer::Yes;
}

bool CFolderBrowser::Refuse(std::uint32_t id, const QString& path)
{
    const QString text = QString::fromStdString(texts_.FormatString(id, {path.toStdString()}));
    ShowMessage(this, {id, text, windowTitle(), MessageButtons::Ok, MessageIcon::Warning});
    edit_->setFocus();
    return false;
}

void CFolderBrowser::OnOk()
{
    const QString path = PathToCheck();
    if (path.isEmpty())
        return;
    // An existing file of that name is refused here, before the question about creating a folder
    // could come up.
    if (!IsValidFolderPath(path) || (QFileInfo::exists(path) && !QFileInfo(path).isDir())) {
        Refuse(zek_text::kInvalidFolderName, path);
        return;
    }
    if (!QFileInfo(path).isDir()) {
        if (!Ask(zek_text::kAskCreateFolder, path)) {
            edit_->setFocus();
            return;
        }
        // mkpath also creates missing parents: for /a/b/c with only /a present it makes b and c.
        // The new QFileInfo then confirms that the folder is really there.
        if (!QDir().mkpath(path) || !QFileInfo(path).isDir()) {
            Refuse(zek_text::kFolderCreationFailed, path);
            return;
        }
    }
    // Stored before accept() ends the dialog, so the path is in place when Run returns.
    chosen_ = path;
    accept();
}

}  // namespace vlk
