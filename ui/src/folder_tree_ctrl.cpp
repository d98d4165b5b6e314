/*
 * Shows the file system as a one-column tree and reports the path of the current row. Select opens
 * the ancestors of a path and makes it current. Because QFileSystemModel fills in rows later,
 * follow_selection_ makes the view scroll back to that row as rows arrive, until a press, key or
 * wheel turn clears the flag.
 */
#include "ui/folder_tree_ctrl.h"

#include <QFileSystemModel>
#include <QHeaderView>
#include <QTimer>

#include "ui/folder_path.h"

namespace vlk {

CFolderTreeCtrl::CFolderTreeCtrl(QWidget* parent) : QTreeView(parent), model_(new QFileSystemModel(this))
{
    model_->setReadOnly(true);
    setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column)
        hideColumn(column);
    header()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { emit SelectedPathChanged(FullPath(current)); });
    // Folders are read and sorted in the background: a selection made by
    // the program stays in sight while rows come in, until the user takes
    // over the tree.
    connect(model_, &QFileSystemModel::layoutChanged, this, &CFolderTreeCtrl::ScrollToSelectionLater);
    connect(model_, &QFileSystemModel::rowsInserted, this, &CFolderTreeCtrl::ScrollToSelectionLater);
    DisplayTree({}, false);
}

void CFolderTreeCtrl::DisplayTree(const QString& root, bool show_files)
{
    // Read before the filter and root change, since either can drop the current row; it is
    // selected again at the end if the model still has it.
    const QString selected = SelectedPath();
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | (show_files ? QDir::Files : QDir::Filters()));
    model_->setRootPath(root.isEmpty() ? "/" : root);
    // An invalid root index shows the model from its top, so "/" itself is a row that can be
    // selected.
    setRootIndex(root.isEmpty() ? QModelIndex() : model_->index(root));
    if (!selected.isEmpty())
        Select(selected);
}

bool CFolderTreeCtrl::SelectPath(const QString& path)
{
    const CFolderMatch match = MatchFolderPath(ExpandFolderPath(path));
    // Runs for an incomplete match too, so the selection lands on the deepest folder found even
    // when the result is false.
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
    follow_selection_ = true;
    scrollTo(index);
}

void CFolderTreeCtrl::showEvent(QShowEvent* event)
{
    QTreeView::showEvent(event);
    ScrollToSelectionLater();
}

void CFolderTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    follow_selection_ = false;
    QTreeView::mousePressEvent(event);
}

void CFolderTreeCtrl::keyPressEvent(QKeyEvent* event)
{
    follow_selection_ = false;
    QTreeView::keyPressEvent(event);
}

void CFolderTreeCtrl::wheelEvent(QWheelEvent* event)
{
    follow_selection_ = false;
    QTreeView::wheelEvent(event);
}

// After the view has laid out the rows that have just come in.
void CFolderTreeCtrl::ScrollToSelectionLater()
{
    // The flag is tested again when the timer fires, because the user may have pressed a key or
    // the mouse in between.
    if (follow_selection_)
        QTimer::singleShot(0, this, [this] {
            if (follow_selection_)
                scrollTo(currentIndex());
        });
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
