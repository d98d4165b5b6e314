/*
 * Keeps a two-level tree of roots and children in a dock window and answers questions about it.
 * MakeItem stores an item's kind as an integer beside its text, and DataOf reads it back; the
 * lookups, removals and caret questions go by that kind, by the text or by both. The model owns
 * the items, so a pointer handed out is good until its row is removed. A double click leaves the
 * bar as the signal ItemActivated.
 */
#include "app/workspace_bar.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTabWidget>

#include "ui/multi_tree.h"

#include "commands/command_ids.h"
#include "documents/parameter_files.h"
#include "documents/texts.h"
#include "documents/zek_doc.h"

namespace zek {
namespace {

// QStandardItem uses this same role when setData() is called without one, so such a call would
// overwrite the kind.
constexpr int kDataRole = Qt::UserRole + 1;

// Icons by item data.
constexpr const char* kIcons[] = {"item-relay", "item-parameters", "item-trip-values", "item-pc",
                                  "item-pc-set", "item-palm",      "item-palm-set"};

// The first relay family is named as the program is ("ZEK").
constexpr std::uint32_t kRelayFamily = kApplicationName;
// Root text for hardware types above 4; see AddRelayBranch.
constexpr std::uint32_t kSecondFamily = 130;
constexpr std::uint32_t kPcRoot = 1478;
constexpr std::uint32_t kPalmRoot = 57350;

// The narrowest the tree's column gets; a narrower bar scrolls.
constexpr int kNarrowestColumn = 160;

// Every item's tool tip is its whole text, which the tree may show cut.
class CWorkspaceModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    // The tip is derived from the display text at each request, so it follows setText() with no
    // further work. A tip set on an item itself would not be shown.
    QVariant data(const QModelIndex& index, int role) const override
    {
        return QStandardItemModel::data(index, role == Qt::ToolTipRole ? Qt::DisplayRole : role);
    }
};

// The kind's number is also the index into kIcons, so both must keep the same order: kind 1 gets
// "item-parameters". A new kind needs its icon at the matching place. The item belongs to the
// caller until it is appended to the model or to a parent.
QStandardItem* MakeItem(ItemData data, const QString& text)
{
    auto* item = new QStandardItem(QIcon(QString(":/zek/icons/%1.svg").arg(kIcons[static_cast<int>(data)])), text);
    item->setData(static_cast<int>(data), kDataRole);
    // Standard items are editable by default, and a double click, which here opens an item, could
    // then start editing its text.
    item->setEditable(false);
    return item;
}

}  // namespace

// An item without a stored kind reads as 0, the same as the kind numbered 0.
ItemData DataOf(const QStandardItem& item)
{
    return static_cast<ItemData>(item.data(kDataRole).toInt());
}

CWorkspaceBar::CWorkspaceBar(QWidget* parent)
    : QDockWidget("Workspace", parent), model_(new CWorkspaceModel(this)), tree_(new vlk::CMultiTree("Workspace", this))
{
    // QMainWindow saves and restores a dock's place under its object name, so the name must stay
    // the same from run to run.
    setObjectName(QString::number(cmd::kToggleWorkspace));
    tree_->setModel(model_);
    tree_->setHeaderHidden(true);
    // Paths of one folder differ at their end: cut in the middle, so the
    // file names stay in sight.
    tree_->setTextElideMode(Qt::ElideMiddle);
    // The header is hidden but still sets the column's width.
    tree_->header()->setMinimumSectionSize(kNarrowestColumn);
    // A double click on a root folds or unfolds it and also emits ItemActivated, so receivers must
    // expect roots as well as sets.
    tree_->setExpandsOnDoubleClick(true);
    auto* tabs = new QTabWidget(this);
    tabs->addTab(tree_, " ");
    // The tab's own label is a blank, so the dock's title serves as the name for screen readers.
    tabs->setAccessibleName(windowTitle());
    setWidget(tabs);
    setAllowedAreas(Qt::AllDockWidgetAreas);
    connect(tree_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (QStandardItem* item = model_->itemFromIndex(index))
            emit ItemActivated(item);
    });
}

QStandardItem* CWorkspaceBar::AddRoot(ItemData data, const QString& text)
{
    QStandardItem* root = MakeItem(data, text);
    model_->appendRow(root);
    return root;
}

QStandardItem* CWorkspaceBar::AddChild(QStandardItem* parent, ItemData data, const QString& text)
{
    QStandardItem* child = MakeItem(data, text);
    parent->appendRow(child);
    return child;
}

// Hardware type 4 still gets the first family's text, 5 the second's. A second call adds a second
// branch, since no existing one is looked for.
void CWorkspaceBar::AddRelayBranch(std::int32_t hardware_type)
{
    QStandardItem* root = AddRoot(ItemData::RelayRoot, Text(hardware_type > 4 ? kSecondFamily : kRelayFamily));
    AddChild(root, ItemData::RelayParameters, Text(kParameterTitle));
    AddChild(root, ItemData::RelayTripValues, Text(kTripValuesTitle));
    tree_->expand(root->index());
}

// Recognises the branch by its RelayParameters child, not by the root's kind, and takes the whole
// branch away with its trip values. The return must follow at once: removing the row deletes root
// and shifts the rows after it.
void CWorkspaceBar::RemoveRelayBranch()
{
    for (int row = 0; row < model_->rowCount(); ++row) {
        QStandardItem* root = model_->item(row);
        for (int child = 0; child < root->rowCount(); ++child) {
            if (DataOf(*root->child(child)) == ItemData::RelayParameters) {
                model_->removeRow(row);
                return;
            }
        }
    }
}

void CWorkspaceBar::AddPalmBranch(const QStringList& set_names)
{
    QStandardItem* root = AddRoot(ItemData::PalmRoot, Text(kPalmRoot));
    for (const QString& name : set_names)
        AddChild(root, ItemData::PalmSet, name);
    tree_->expand(root->index());
}

// The root is made with the first set and reused afterwards. Equal texts are not merged here, so a
// caller that wants one entry per file must look first, for example with FindPcFile.
void CWorkspaceBar::AddPcSet(const QString& text)
{
    QStandardItem* root = FindItemByData(ItemData::PcRoot);
    if (!root)
        root = AddRoot(ItemData::PcRoot, Text(kPcRoot));
    AddChild(root, ItemData::PcSet, text);
    tree_->expand(root->index());
}

// Renaming keeps the new name single: with sets a and b, renaming a to b removes a's item and
// leaves b's. An unknown old_text changes nothing.
void CWorkspaceBar::RenamePcSet(const QString& old_text, const QString& new_text)
{
    QStandardItem* item =
        Find([&](const QStandardItem& i) { return DataOf(i) == ItemData::PcSet && i.text() == old_text; });
    if (!item)
        return;
    const QStandardItem* twin =
        Find([&](const QStandardItem& i) { return DataOf(i) == ItemData::PcSet && i.text() == new_text; });
    // When both names are equal, Find returns the item itself; without the second test it would be
    // removed as its own twin.
    if (twin && twin != item) {
        item->parent()->removeRow(item->row());
        return;
    }
    item->setText(new_text);
}

// Removes the first root of the given kind, whatever children it has. Without such a root nothing
// happens.
void CWorkspaceBar::RemoveBranch(ItemData root_data, ItemData child_data)
{
    for (int row = 0; row < model_->rowCount(); ++row) {
        QStandardItem* root = model_->item(row);
        if (DataOf(*root) != root_data)
            continue;
        // Counts down so that a removal does not shift the rows still to be visited.
        for (int child = root->rowCount() - 1; child >= 0; --child)
            if (DataOf(*root->child(child)) == child_data)
                root->removeRow(child);
        model_->removeRow(row);
        return;
    }
}

// Tests a root, then its children, then the next root, and returns the first match or null. Deeper
// levels are not searched.
template <typename Match>
QStandardItem* CWorkspaceBar::Find(Match match) const
{
    for (int row = 0; row < model_->rowCount(); ++row) {
        QStandardItem* root = model_->item(row);
        if (match(*root))
            return root;
        for (int child = 0; child < root->rowCount(); ++child)
            if (match(*root->child(child)))
                return root->child(child);
    }
    return nullptr;
}

QStandardItem* CWorkspaceBar::FindItemByData(ItemData data) const
{
    return Find([data](const QStandardItem& item) { return DataOf(item) == data; });
}

// Roots are compared too, so a root whose text equals the wanted one can be returned instead of a
// set.
QStandardItem* CWorkspaceBar::FindItemByText(const QString& text) const
{
    return Find([&text](const QStandardItem& item) { return item.text() == text; });
}

// Finds a set by its literal path or by the canonical form, so two spellings of one file lead to
// the same item. The literal test comes first and spares the second conversion when it matches.
QStandardItem* CWorkspaceBar::FindPcFile(const QString& path) const
{
    const QString file = CanonicalOrSelf(path);
    return Find([&](const QStandardItem& item) {
        return DataOf(item) == ItemData::PcSet && (item.text() == path || CanonicalOrSelf(item.text()) == file);
    });
}

QStandardItem* CWorkspaceBar::CaretItem() const
{
    return model_->itemFromIndex(tree_->currentIndex());
}

std::vector<QStandardItem*> CWorkspaceBar::MarkedItems(ItemData data) const
{
    std::vector<QStandardItem*> items;
    for (const QModelIndex& index : tree_->GetMarkedList())
        if (QStandardItem* item = model_->itemFromIndex(index); item && DataOf(*item) == data)
            items.push_back(item);
    return items;
}

// Collects marked sets of different kinds in the order of the marked list; marked roots are left
// out.
std::vector<QStandardItem*> CWorkspaceBar::MarkedSets() const
{
    std::vector<QStandardItem*> items;
    for (const QModelIndex& index : tree_->GetMarkedList()) {
        QStandardItem* item = model_->itemFromIndex(index);
        if (!item)
            continue;
        switch (DataOf(*item)) {
        case ItemData::RelayParameters:
        case ItemData::RelayTripValues:
        case ItemData::PcSet:
        case ItemData::PalmSet:
            items.push_back(item);
            break;
        default:
            break;
        }
    }
    return items;
}

bool CWorkspaceBar::IsCaretOfKind(ItemData data) const
{
    const QStandardItem* caret = CaretItem();
    return caret && DataOf(*caret) == data;
}

// The kind test comes first because it also proves that there is a caret item to take the text
// from.
bool CWorkspaceBar::IsCaretSetOpen(ItemData data, const QStringList& open_set_names) const
{
    return IsCaretOfKind(data) && open_set_names.contains(CaretItem()->text());
}

}  // namespace zek
