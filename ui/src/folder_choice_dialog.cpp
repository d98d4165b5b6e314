/*
 * Lets the user pick a folder either in a tree or by typing a path. The tree reports each change
 * of its current row to OnSelectionChanged, which keeps the path in selection_ and shows it in the
 * label. A typed path goes to the tree's SelectPath, and the new selection comes back through that
 * same signal. Choose and Close just accept or reject the dialog, so selection_ holds the last
 * reported path in both cases.
 */
#include "ui/folder_choice_dialog.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "lang/resource_table.h"
#include "lang/zek_texts.h"
#include "ui/control_id.h"
#include "ui/folder_tree_ctrl.h"
#include "ui/message_box.h"

namespace vlk {
namespace {

constexpr std::uint32_t kDialog = 107;
constexpr std::uint32_t kCaption = 1446;
constexpr std::uint32_t kPathNotFound = 1447;
constexpr std::uint32_t kPathNotFoundCaption = 1448;
// These numbers serve twice: as the id set on a widget and, for the buttons and radio buttons, as
// the key of its text within kDialog.
enum Control : std::uint32_t {
    kTree = 1000,
    kSelection = 1001,
    kGoToPath = 1002,
    kPathEdit = 1003,
    kChoose = 1004,
    kClose = 2,
    kShowFiles = 1008,
    kFoldersOnly = 1009,
};

QString Text(const ResourceTable& texts, std::uint32_t control)
{
    return QString::fromStdString(texts.Dialog(kDialog, control));
}

QPushButton* Button(const ResourceTable& texts, std::uint32_t id, QWidget* parent)
{
    auto* button = new QPushButton(Text(texts, id), parent);
    SetControlId(button, id);
    // QDialog gives its push buttons auto-default, so Return in the path field would also click
    // one of them and could close the dialog. With it off, Return just runs OnGoToTypedPath.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

CFolderChoiceDialog::CFolderChoiceDialog(const ResourceTable& texts, const QString& start_path, QWidget* parent)
    : QDialog(parent),
      texts_(texts),
      tree_(new CFolderTreeCtrl(this)),
      path_edit_(new QLineEdit(this)),
      selection_label_(new QLabel(this))
{
    const QString caption = QString::fromStdString(texts.String(kCaption));
    setWindowTitle(caption);
    SetControlId(tree_, kTree);
    SetControlId(path_edit_, kPathEdit);
    SetControlId(selection_label_, kSelection);
    tree_->setAccessibleName(caption);

    auto* choose = Button(texts, kChoose, this);
    auto* close = Button(texts, kClose, this);
    auto* go = Button(texts, kGoToPath, this);
    auto* edit_label = new QLabel(Text(texts, zek_text::kStatic2), this);
    edit_label->setBuddy(path_edit_);
    path_edit_->setAccessibleName(edit_label->text());
    auto* selection_title = new QLabel(Text(texts, zek_text::kStatic1), this);
    selection_label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    selection_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    selection_label_->setAccessibleName(selection_title->text());

    // Hidden as in the template: files or folders only.
    auto* show_files = new QRadioButton(Text(texts, kShowFiles), this);
    auto* folders_only = new QRadioButton(Text(texts, kFoldersOnly), this);
    SetControlId(show_files, kShowFiles);
    SetControlId(folders_only, kFoldersOnly);
    // Checked before toggled is connected below, so this does not reach the tree, which keeps the
    // folders-only filter set by its own constructor.
    show_files->setChecked(true);
    show_files->hide();
    folders_only->hide();

    auto* side = new QVBoxLayout;
    side->addWidget(choose);
    side->addWidget(close);
    side->addStretch(1);
    side->addWidget(edit_label);
    side->addWidget(path_edit_);
    side->addWidget(go, 0, Qt::AlignLeft);
    side->addStretch(2);
    auto* grid = new QGridLayout(this);
    grid->addWidget(tree_, 0, 0);
    grid->addLayout(side, 0, 1);
    grid->addWidget(selection_title, 1, 0, 1, 2);
    grid->addWidget(selection_label_, 2, 0, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    resize(560, 380);

    connect(tree_, &CFolderTreeCtrl::SelectedPathChanged, this, &CFolderChoiceDialog::OnSelectionChanged);
    connect(go, &QPushButton::clicked, this, &CFolderChoiceDialog::OnGoToTypedPath);
    connect(path_edit_, &QLineEdit::returnPressed, this, &CFolderChoiceDialog::OnGoToTypedPath);
    connect(choose, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(show_files, &QRadioButton::toggled, this, [this](bool files) { tree_->DisplayTree({}, files); });

    // The result is ignored: a start path that is partly missing opens at its deepest existing
    // folder without a message.
    tree_->SelectPath(start_path.isEmpty() ? QDir::currentPath() : start_path);
    // Called directly as well, because the tree sends no signal when its current row did not
    // change; the label and selection_ then still match the tree.
    OnSelectionChanged(tree_->SelectedPath());
}

void CFolderChoiceDialog::OnSelectionChanged(const QString& path)
{
    selection_ = path;
    selection_label_->setText(path);
}

void CFolderChoiceDialog::OnGoToTypedPath()
{
    // A failed search has still moved the tree. With "/home/a/b" typed and just "/home" present,
    // "/home" becomes the selection and then the message appears.
    if (tree_->SelectPath(path_edit_->text()))
        return;
    ShowMessage(this, {kPathNotFound, QString::fromStdString(texts_.String(kPathNotFound)),
                       QString::fromStdString(texts_.String(kPathNotFoundCaption)), MessageButtons::Ok,
                       MessageIcon::Information});
}

}  // namespace vlk
