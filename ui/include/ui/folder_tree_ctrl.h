#pragma once
// A tree of the file system's folders (and files, when asked), filled
// lazily as the user opens folders (QFileSystemModel). GUI thread only.

#include <QTreeView>

class QFileSystemModel;

namespace vlk {

class CFolderTreeCtrl : public QTreeView {
    Q_OBJECT
public:
    explicit CFolderTreeCtrl(QWidget* parent = nullptr);

    // The folders below root ("" : the whole file system from "/"), with
    // their files when show_files.
    void DisplayTree(const QString& root, bool show_files);
    // Selects the folder and shows it. False when a part of the path was not
    // found; the deepest folder found is selected then.
    bool SelectPath(const QString& path);
    QString FullPath(const QModelIndex& index) const;
    QString SelectedPath() const;

signals:
    void SelectedPathChanged(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void ScrollToSelectionLater();
    void Select(const QString& path);

    QFileSystemModel* model_;
    bool follow_selection_ = false;
};

}  // namespace vlk
