#pragma once
// The folder browser: a tree of folders with a prompt above it and an edit
// for typing a path, which may name a folder that does not exist yet (the
// browser offers to create it). Run returns 1 when a folder was chosen
// (ChosenPath), -1 otherwise. Its messages come from the main program's
// resources. GUI thread only.

#include <QDialog>

class QDialogButtonBox;
class QLineEdit;

namespace vlk {

class CFolderTreeCtrl;
class ResourceTable;

class CFolderBrowser : public QDialog {
    Q_OBJECT
public:
    // An empty start folder means the working directory.
    CFolderBrowser(const ResourceTable& texts, const QString& caption, const QString& prompt,
                   const QString& start_folder, QWidget* owner);

    int Run();
    QString ChosenPath() const { return chosen_; }

    static constexpr std::uint32_t kPathEditId = 14148;

private:
    void UpdateOk();
    void OnOk();
    // The typed path, or the selected folder when the edit is blank.
    QString PathToCheck() const;
    bool Ask(std::uint32_t id, const QString& path);
    bool Refuse(std::uint32_t id, const QString& path);

    const ResourceTable& texts_;
    CFolderTreeCtrl* tree_;
    QLineEdit* edit_;
    QDialogButtonBox* buttons_;
    QString chosen_;
};

}  // namespace vlk
