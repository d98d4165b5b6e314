#pragma once
// The workspace bar: the docked pane on the left of the main frame with the
// tree of parameter sets (the relay's, the PC's and the handheld's). Each
// item's data tells what it is (0 relay root, 1 relay parameters, 2 relay
// trip values, 3 PC root, 4 PC set, 5 handheld root, 6 handheld set).
// GUI thread only.

#include <QDockWidget>

class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace zek {

enum class ItemData : int { RelayRoot, RelayParameters, RelayTripValues, PcRoot, PcSet, PalmRoot, PalmSet };

class CWorkspaceBar : public QDockWidget {
    Q_OBJECT
public:
    explicit CWorkspaceBar(QWidget* parent = nullptr);

    // The first item, root or child of a root, with the data (roots first).
    QStandardItem* FindItemByData(ItemData data) const;
    bool HasCaretItem() const;
    bool IsCaretOfKind(ItemData data) const;
    // Whether the caret item has the data and open_set_names holds its text.
    bool IsCaretSetOpen(ItemData data, const QStringList& open_set_names) const;

    QTreeView& tree() const { return *tree_; }
    QStandardItemModel& model() const { return *model_; }

private:
    QStandardItem* CaretItem() const;

    QStandardItemModel* model_;
    QTreeView* tree_;
};

// The data of a tree item.
ItemData DataOf(const QStandardItem& item);

}  // namespace zek
