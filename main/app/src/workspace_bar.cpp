#include "app/workspace_bar.h"

#include <QStandardItemModel>
#include <QTreeView>

#include "commands/command_ids.h"

namespace zek {
namespace {

constexpr int kDataRole = Qt::UserRole + 1;

}  // namespace

ItemData DataOf(const QStandardItem& item)
{
    return static_cast<ItemData>(item.data(kDataRole).toInt());
}

CWorkspaceBar::CWorkspaceBar(QWidget* parent)
    : QDockWidget("Workspace", parent), model_(new QStandardItemModel(this)), tree_(new QTreeView(this))
{
    setObjectName(QString::number(cmd::kToggleWorkspace));
    tree_->setModel(model_);
    tree_->setHeaderHidden(true);
    tree_->setAccessibleName(windowTitle());
    setWidget(tree_);
    setAllowedAreas(Qt::AllDockWidgetAreas);
}

QStandardItem* CWorkspaceBar::FindItemByData(ItemData data) const
{
    for (int row = 0; row < model_->rowCount(); ++row) {
        QStandardItem* root = model_->item(row);
        if (DataOf(*root) == data)
            return root;
        for (int child = 0; child < root->rowCount(); ++child)
            if (DataOf(*root->child(child)) == data)
                return root->child(child);
    }
    return nullptr;
}

QStandardItem* CWorkspaceBar::CaretItem() const
{
    return model_->itemFromIndex(tree_->currentIndex());
}

bool CWorkspaceBar::HasCaretItem() const
{
    return CaretItem() != nullptr;
}

bool CWorkspaceBar::IsCaretOfKind(ItemData data) const
{
    const QStandardItem* caret = CaretItem();
    return caret && DataOf(*caret) == data;
}

bool CWorkspaceBar::IsCaretSetOpen(ItemData data, const QStringList& open_set_names) const
{
    return IsCaretOfKind(data) && open_set_names.contains(CaretItem()->text());
}

}  // namespace zek
