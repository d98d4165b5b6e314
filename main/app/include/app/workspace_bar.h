#pragma once
// The workspace bar: the docked pane on the left of the main frame with the
// tree of parameter sets (the relay's, the PC's and the handheld's). Each
// item's data tells what it is and picks its icon. Roots appear in the
// order their branches are added; items are appended at the end of their
// parent. A double-click reports the caret item. GUI thread only.

#include <QDockWidget>
#include <QStringList>

#include <vector>

class QStandardItem;
class QStandardItemModel;

namespace vlk {
class CMultiTree;
}

namespace zek {

enum class ItemData : int { RelayRoot, RelayParameters, RelayTripValues, PcRoot, PcSet, PalmRoot, PalmSet };

class CWorkspaceBar : public QDockWidget {
    Q_OBJECT
public:
    explicit CWorkspaceBar(QWidget* parent = nullptr);

    // The relay root ("ZEK", or "QOL" above hardware type 4) with
    // "Parameter" and "Ausloesewerte", expanded.
    void AddRelayBranch(std::int32_t hardware_type);
    void RemoveRelayBranch();
    // The handheld root with one item per set, expanded.
    void AddPalmBranch(const QStringList& set_names);
    // A PC set item (and the PC root when there is none), the root expanded.
    void AddPcSet(const QString& text);
    // The first PC set item with old_text gets new_text; when another PC set
    // item has new_text already, the renamed one goes instead of doubling it.
    void RenamePcSet(const QString& old_text, const QString& new_text);
    // The first root with root_data: its children with child_data, then it.
    void RemoveBranch(ItemData root_data, ItemData child_data);

    // The first item, root or child of a root, with the data or text; each
    // root is tested before its children.
    QStandardItem* FindItemByData(ItemData data) const;
    QStandardItem* FindItemByText(const QString& text) const;
    // A PC set item naming the same file as path (also under another spelling).
    QStandardItem* FindPcFile(const QString& path) const;

    QStandardItem* CaretItem() const;
    // The marked items with the data, in the tree's visible order.
    std::vector<QStandardItem*> MarkedItems(ItemData data) const;
    // The marked sets (relay parameters and trip values, PC and handheld
    // sets; no roots), in the tree's visible order.
    std::vector<QStandardItem*> MarkedSets() const;
    bool HasCaretItem() const { return CaretItem() != nullptr; }
    bool IsCaretOfKind(ItemData data) const;
    // Whether the caret item has the data and open_set_names holds its text.
    bool IsCaretSetOpen(ItemData data, const QStringList& open_set_names) const;

    vlk::CMultiTree& tree() const { return *tree_; }
    QStandardItemModel& model() const { return *model_; }

signals:
    void ItemActivated(QStandardItem* item);

private:
    QStandardItem* AddRoot(ItemData data, const QString& text);
    QStandardItem* AddChild(QStandardItem* parent, ItemData data, const QString& text);
    template <typename Match>
    QStandardItem* Find(Match match) const;

    QStandardItemModel* model_;
    vlk::CMultiTree* tree_;
};

// The data of a tree item.
ItemData DataOf(const QStandardItem& item);

}  // namespace zek
