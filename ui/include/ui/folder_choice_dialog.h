#pragma once
// The folder choice dialog (dialog 107, "Verzeichnisse"): a tree of the
// folders, an edit to jump to a typed path, and the current selection,
// which is the result after "Auswählen". Its texts come from the main
// program's resources. GUI thread only.

#include <QDialog>

class QLabel;
class QLineEdit;

namespace vlk {

class CFolderTreeCtrl;
class ResourceTable;

class CFolderChoiceDialog : public QDialog {
    Q_OBJECT
public:
    // start_path: the folder selected at start; empty: the working directory.
    CFolderChoiceDialog(const ResourceTable& texts, const QString& start_path, QWidget* parent = nullptr);

    QString CurrentSelection() const { return selection_; }

private:
    void OnSelectionChanged(const QString& path);
    void OnGoToTypedPath();

    const ResourceTable& texts_;
    CFolderTreeCtrl* tree_;
    QLineEdit* path_edit_;
    QLabel* selection_label_;
    QString selection_;
};

}  // namespace vlk
