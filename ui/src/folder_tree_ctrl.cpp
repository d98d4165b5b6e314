#include "ui/folder_tree_ctrl.h"

#include <QFileSystemModel>
#include <QHeaderView>

#include "ui/folder_path.h"

namespace vlk {

CFolderTreeCtrl::CFolderTreeCtrl(QWidget* parent) : QTreeView(parent), model_(new QFileSystemModel(this))
{
    model_->setReadOnly(true);
    setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column)
        hideColumn(column);
    header()->hide();
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { emit SelectedPathChanged(FullPath(current)); });
    DisplayTree({}, false);
}

void CFolderTreeCtrl::DisplayTree(const QString& root, bool show_files)
{
    const QString selected = SelectedPath();
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | (show_files ? QDir::Files : QDir::Filters()));
    model_->setRootPath(root.isEmpty() ? "/" : root);
    setRootIndex(root.isEmpty() ? QModelIndex() : model_->index(root));
    if (!selected.isEmpty())
        Select(selected);
}

bool CFolderTreeCtrl::SelectPath(const QString& path)
{
    const CFolderMatch match = MatchFolderPath(ExpandFolderPath(path));
    Select(match.existing);
    return match.complete;
}

void CFolderTreeCtrl::Select(const QString& path)
{
    const QModelIndex index = model_->index(path);
    if (!index.isValid())
        return;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        expand(parent);
    setCurrentIndex(index);
    scrollTo(index);
}

QString CFolderTreeCtrl::FullPath(const QModelIndex& index) const
{
    return index.isValid() ? model_->filePath(index) : QString();
}

QString CFolderTreeCtrl::SelectedPath() const
{
    return FullPath(currentIndex());
}

}  // namespace vlk
