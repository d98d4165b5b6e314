#pragma once
// The password dialogs: 163 asks for the I>> password before the I>> stage
// may be changed, 164 changes the I>> password, 165 inserts, changes or
// deletes the write password, 166 asks for the write password before a
// write to the relay. Their buttons follow the typed passwords; the checks,
// and the stores that hash a new password, run off the GUI thread
// (password_check.h), so a control that depends on a check is disabled from
// the moment its text changes until the answer.
// Controls carry their numbers (ui/control_id.h). GUI thread only.

#include <QDialog>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zek {

class CPasswordCheck;

// Whether the I>> password can be read; when it cannot, says so and what
// could not be read (before a dialog that would ask for it).
bool IGrPasswordReadable(QWidget* parent);

class CPasswordDialog : public QDialog {
    Q_OBJECT
public:
    // A check still runs or waits for the typing to pause.
    bool CheckPending() const;

protected:
    CPasswordDialog(std::uint32_t dialog, QWidget* parent);
    QLineEdit* AddPasswordEdit(std::uint32_t id, const QString& label);
    QPushButton* AddButton(std::uint32_t id);
    QLabel* AddStatic(std::uint32_t key);
    void AddCheck(CPasswordCheck* check) { checks_.push_back(check); }

    std::uint32_t dialog_;
    QGridLayout* fields_;
    QHBoxLayout* buttons_;

private:
    std::vector<CPasswordCheck*> checks_;
};

// 163: OK checks the I>> password; a wrong one leaves the dialog open.
class CIGrPasswordPrompt : public CPasswordDialog {
    Q_OBJECT
public:
    explicit CIGrPasswordPrompt(QWidget* parent = nullptr);

private:
    void OnChecked(bool accepted);

    QLineEdit* edit_;
    QPushButton* ok_;
    CPasswordCheck* check_;
};

// 164: OK only for the right old password and a non-empty new one typed
// the same way twice.
class CIGrPasswordDialog : public CPasswordDialog {
    Q_OBJECT
public:
    explicit CIGrPasswordDialog(QWidget* parent = nullptr);

private:
    void UpdateOk();
    void OnOk();

    QLineEdit* old_;
    QLineEdit* new_;
    QLineEdit* repeat_;
    QPushButton* ok_;
    CPasswordCheck* check_;
    CPasswordCheck* store_;  // stores the new password
    bool old_accepted_ = false;
};

// 165: the write password's three buttons. A password that cannot be read
// counts as one that is there: it is never replaced without the old one.
class CWritePasswordDialog : public CPasswordDialog {
    Q_OBJECT
public:
    explicit CWritePasswordDialog(QWidget* parent = nullptr);

private:
    void OnOldChecked(bool accepted);
    void UpdateButtons();
    bool NewMatches() const;

    bool has_password_;
    bool old_accepted_ = false;
    QLineEdit* old_;
    QLineEdit* new_;
    QLineEdit* repeat_;
    QPushButton* insert_;
    QPushButton* change_;
    QPushButton* delete_;
    CPasswordCheck* check_;
    CPasswordCheck* store_;         // stores the new password
    CPasswordCheck* delete_store_;  // deletes the password
};

// 166: OK once the write password has been typed right.
class CWritePasswordPrompt : public CPasswordDialog {
    Q_OBJECT
public:
    explicit CWritePasswordPrompt(QWidget* parent = nullptr);

private:
    QLineEdit* edit_;
    QPushButton* ok_;
    CPasswordCheck* check_;
};

}  // namespace zek
