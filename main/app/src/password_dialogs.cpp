#include "app/password_dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/password_check.h"
#include "documents/texts.h"
#include "passwords/password_store.h"
#include "ui/control_id.h"
#include "ui/message_box.h"

namespace zek {
namespace {

using vlk::zek_text::kStatic1;

enum : std::uint32_t {
    kOk = 1,
    kCancel = 2,
    kIGrEdit = 1067,
    kOldEdit = 1070,
    kNewEdit = 1071,
    kRepeatEdit = 1072,
    kChange = 1076,
    kDelete = 1078,
    kWriteEdit = 1079,
    kWrongPassword = 1450,
};

// Runs on a pool thread with a store made for that one check, so it must not touch widgets; the
// same holds for CheckWrite.
bool CheckIGr(CPasswordStore& store, const std::string& text)
{
    return store.CheckIGrPassword(text);
}

bool CheckWrite(CPasswordStore& store, const std::string& text)
{
    return store.CheckWritePassword(text);
}

// Storing a password hashes it (about 0.1 s): these run on a pool thread
// as the checks do, and their messages follow on the GUI thread.
bool SetIGr(CPasswordStore& store, const std::string& text)
{
    return store.SetIGrPassword(text);
}

bool SetWrite(CPasswordStore& store, const std::string& text)
{
    return store.SetWritePassword(text);
}

bool DeleteWrite(CPasswordStore& store, const std::string&)
{
    return store.DeleteWritePassword();
}

}  // namespace

bool IGrPasswordReadable(QWidget* parent)
{
    std::string why;
    if (CPasswordStore().IGrPasswordReadable(&why))
        return true;
    const std::uint32_t id = vlk::zek_text::kIGrPasswordUnreadable;
    vlk::ShowMessage(parent, {id, QString::fromStdString(vlk::ZekResources().FormatString(id, {why})), {}});
    return false;
}

CPasswordDialog::CPasswordDialog(std::uint32_t dialog, QWidget* parent)
    : QDialog(parent), dialog_(dialog), fields_(new QGridLayout), buttons_(new QHBoxLayout)
{
    setWindowTitle(DialogText(dialog, 0));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields_);
    // The stretch goes in before the buttons and takes the spare width, which keeps them at the
    // trailing edge in the order of the AddButton calls.
    buttons_->addStretch(1);
    layout->addLayout(buttons_);
}

// Stops at the first check that reports pending; with no registered checks the answer is false.
bool CPasswordDialog::CheckPending() const
{
    for (const CPasswordCheck* check : checks_)
        if (check->pending())
            return true;
    return false;
}

QLabel* CPasswordDialog::AddStatic(std::uint32_t key)
{
    auto* label = new QLabel(DialogText(dialog_, key), this);
    label->setWordWrap(true);
    fields_->addWidget(label, fields_->rowCount(), 0, 1, 2);
    return label;
}

QLineEdit* CPasswordDialog::AddPasswordEdit(std::uint32_t id, const QString& label_text)
{
    auto* edit = new QLineEdit(this);
    edit->setEchoMode(QLineEdit::Password);
    vlk::SetControlId(edit, id);
    // Taken once, before the label is added: adding it raises rowCount(), and the edit would
    // otherwise land one row below its label.
    const int row = fields_->rowCount();
    if (!label_text.isEmpty()) {
        auto* label = new QLabel(label_text, this);
        label->setBuddy(edit);
        fields_->addWidget(label, row, 0);
        // The '&' marks the shortcut letter and is not part of the name, so "&Old" becomes "Old".
        edit->setAccessibleName(QString(label_text).remove('&'));
    } else {
        // Without a label the window title names the field, which works because the base
        // constructor has already set it.
        edit->setAccessibleName(windowTitle().trimmed());
    }
    fields_->addWidget(edit, row, 1);
    return edit;
}

QPushButton* CPasswordDialog::AddButton(std::uint32_t id)
{
    auto* button = new QPushButton(DialogText(dialog_, id), this);
    vlk::SetControlId(button, id);
    buttons_->addWidget(button);
    return button;
}

CIGrPasswordPrompt::CIGrPasswordPrompt(QWidget* parent)
    : CPasswordDialog(163, parent), check_(new CPasswordCheck(CheckIGr, this))
{
    AddStatic(kStatic1);
    edit_ = AddPasswordEdit(kIGrEdit, {});
    ok_ = AddButton(kOk);
    auto* cancel = AddButton(kCancel);
    ok_->setDefault(true);
    AddCheck(check_);
    connect(ok_, &QPushButton::clicked, this, [this] {
        // Stays disabled until OnChecked enables it again, so a second click cannot start another
        // check while one is running.
        ok_->setEnabled(false);
        check_->CheckNow(edit_->text());
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(check_, &CPasswordCheck::Checked, this, &CIGrPasswordPrompt::OnChecked);
}

// Receives the verdict of the check that the OK button started. A rejected password keeps the
// dialog open with the text selected, so that typing replaces it.
void CIGrPasswordPrompt::OnChecked(bool accepted)
{
    ok_->setEnabled(true);
    if (accepted) {
        accept();
        return;
    }
    vlk::ShowMessage(this, {kWrongPassword, Text(kWrongPassword), {}});
    edit_->selectAll();
    edit_->setFocus();
}

CIGrPasswordDialog::CIGrPasswordDialog(QWidget* parent)
    : CPasswordDialog(164, parent), check_(new CPasswordCheck(CheckIGr, this)),
      store_(new CPasswordCheck(SetIGr, this))
{
    old_ = AddPasswordEdit(kOldEdit, DialogText(dialog_, kOldEdit));
    new_ = AddPasswordEdit(kNewEdit, DialogText(dialog_, kNewEdit));
    repeat_ = AddPasswordEdit(kRepeatEdit, DialogText(dialog_, kRepeatEdit));
    ok_ = AddButton(kOk);
    auto* close = AddButton(kCancel);
    ok_->setDefault(true);
    ok_->setEnabled(false);
    AddCheck(check_);
    AddCheck(store_);
    connect(store_, &CPasswordCheck::Checked, this, [this](bool stored) {
        if (stored)
            accept();
        else
            UpdateOk();
    });
    connect(old_, &QLineEdit::textChanged, this, [this](const QString& text) {
        old_accepted_ = false;
        check_->TextChanged(text);
        UpdateOk();
    });
    connect(check_, &CPasswordCheck::Checked, this, [this](bool accepted) {
        old_accepted_ = accepted;
        UpdateOk();
    });
    connect(new_, &QLineEdit::textChanged, this, &CIGrPasswordDialog::UpdateOk);
    connect(repeat_, &QLineEdit::textChanged, this, &CIGrPasswordDialog::UpdateOk);
    connect(ok_, &QPushButton::clicked, this, &CIGrPasswordDialog::OnOk);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void CIGrPasswordDialog::UpdateOk()
{
    ok_->setEnabled(!store_->pending() && old_accepted_ && !new_->text().isEmpty() &&
                    repeat_->text() == new_->text());
}

// The dialog closes once the new password is stored; a failure (its
// message shown) keeps it open.
void CIGrPasswordDialog::OnOk()
{
    store_->CheckNow(new_->text());
    UpdateOk();
}

CWritePasswordDialog::CWritePasswordDialog(QWidget* parent)
    : CPasswordDialog(165, parent), has_password_(CPasswordStore().WritePassword() != WritePasswordState::None),
      check_(new CPasswordCheck(CheckWrite, this)), store_(new CPasswordCheck(SetWrite, this)),
      delete_store_(new CPasswordCheck(DeleteWrite, this))
{
    old_ = AddPasswordEdit(kOldEdit, DialogText(dialog_, kOldEdit));
    new_ = AddPasswordEdit(kNewEdit, DialogText(dialog_, kNewEdit));
    repeat_ = AddPasswordEdit(kRepeatEdit, DialogText(dialog_, kRepeatEdit));
    insert_ = AddButton(kOk);
    change_ = AddButton(kChange);
    delete_ = AddButton(kDelete);
    auto* close = AddButton(kCancel);
    old_->setEnabled(has_password_);
    insert_->setDefault(true);
    for (QPushButton* button : {insert_, change_, delete_})
        button->setEnabled(false);
    for (CPasswordCheck* check : {check_, store_, delete_store_})
        AddCheck(check);
    connect(old_, &QLineEdit::textChanged, this, [this](const QString& text) {
        OnOldChecked(false);
        check_->TextChanged(text);
    });
    connect(check_, &CPasswordCheck::Checked, this, &CWritePasswordDialog::OnOldChecked);
    connect(new_, &QLineEdit::textChanged, this, &CWritePasswordDialog::UpdateButtons);
    connect(repeat_, &QLineEdit::textChanged, this, &CWritePasswordDialog::UpdateButtons);
    const auto store = [this] {
        store_->CheckNow(new_->text());
        UpdateButtons();
    };
    connect(insert_, &QPushButton::clicked, this, store);
    connect(change_, &QPushButton::clicked, this, store);
    connect(delete_, &QPushButton::clicked, this, [this] {
        delete_store_->CheckNow({});
        UpdateButtons();
    });
    // Closes once the store took the change; a failure (its message shown) keeps the dialog.
    for (CPasswordCheck* job : {store_, delete_store_}) {
        connect(job, &CPasswordCheck::Checked, this, [this](bool done) {
            if (done)
                accept();
            else
                UpdateButtons();
        });
    }
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

bool CWritePasswordDialog::NewMatches() const
{
    return !new_->text().isEmpty() && new_->text() == repeat_->text();
}

void CWritePasswordDialog::OnOldChecked(bool accepted)
{
    old_accepted_ = accepted;
    UpdateButtons();
}

// Insert without a password, change and delete with the right old one;
// nothing while the store is at work.
void CWritePasswordDialog::UpdateButtons()
{
    const bool idle = !store_->pending() && !delete_store_->pending();
    const bool matches = NewMatches();
    insert_->setEnabled(idle && !has_password_ && matches);
    change_->setEnabled(idle && old_accepted_ && matches);
    delete_->setEnabled(idle && old_accepted_);
}

CWritePasswordPrompt::CWritePasswordPrompt(QWidget* parent)
    : CPasswordDialog(166, parent), check_(new CPasswordCheck(CheckWrite, this))
{
    AddStatic(kStatic1);
    edit_ = AddPasswordEdit(kWriteEdit, {});
    ok_ = AddButton(kOk);
    auto* close = AddButton(kCancel);
    ok_->setDefault(true);
    // Starts disabled; an accepted check of the typed text enables it.
    ok_->setEnabled(false);
    AddCheck(check_);
    connect(edit_, &QLineEdit::textChanged, check_, &CPasswordCheck::TextChanged);
    connect(check_, &CPasswordCheck::Checked, this, [this](bool accepted) {
        if (accepted)
            ok_->setEnabled(true);
    });
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace zek
