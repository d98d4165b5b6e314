/*
 * Shows the default mapping and the clients in a tree beside a list of servers, and changes a
 * mapping when a tree item is dropped on a server. The drag's data hold the dialog's token and
 * either the default mark or a client id. The list checks the token and the row under the pointer
 * and emits Dropped; Remap() then passes the change to the core and relabels the item. Both views
 * are rebuilt from the core on opening and at each Refresh() while the dialog shows.
 */
#include "info_mapping_dialog.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QStyle>
#include <QVBoxLayout>

#include "framehub/framehub_texts.h"
#include "framehub/hub_core.h"
#include "hub_icons.h"
#include "hub_texts.h"
#include "platform/registry.h"
#include "ui/control_id.h"
#include "ui/dialog_parts.h"
#include "ui/window_placement.h"

namespace framehub {

namespace {

constexpr std::uint32_t kHint = 1007;
constexpr std::uint32_t kClientsGroup = 1008;
constexpr std::uint32_t kServerGroup = 1009;
constexpr std::uint32_t kTree = 1003;
constexpr std::uint32_t kServerList = 1004;
constexpr std::uint32_t kDone = 1005;

constexpr char kPlacementKey[] = "Software\\VLK\\VLK_FRAMEHUB\\DlgClientInfo";
constexpr char kPlacementValue[] = "WindowPlacement";
constexpr int kTreeWidth = 270;
constexpr QSize kDefaultSize{780, 460};
constexpr QSize kServerGrid{108, 72};

QString Text(std::uint32_t control)
{
    return HubDialogText(text::kDialogInfoMapping, control);
}

QString ServerName(int index)
{
    // An index out of range is shown as "no server", which also keeps the table lookup below in
    // bounds.
    if (!IsServerIndex(index))
        index = kNoServerIndex;
    return HubString(kServerKinds[static_cast<std::size_t>(index)].display_text);
}

// The drag's data: this window's token and what is dragged.
QMimeData* MappingData(quint64 token, const QString& what)
{
    // Token and content are parted by one space, so the content itself must hold none or the
    // reader refuses it.
    auto* data = new QMimeData;
    data->setData(kMappingMimeType, (QString::number(token) + QLatin1Char(' ') + what).toUtf8());
    return data;
}

// What a drag carries when it comes from the tree with this token.
std::optional<QString> ReadMappingData(const QMimeData* data, quint64 token)
{
    if (!data || !data->hasFormat(kMappingMimeType))
        return std::nullopt;
    // For token 77 the data "77 12" give "12"; "78 12" from another dialog and a lone "77" give
    // nothing.
    const QStringList parts = QString::fromUtf8(data->data(kMappingMimeType)).split(QLatin1Char(' '));
    if (parts.size() != 2 || parts[0] != QString::number(token))
        return std::nullopt;
    return parts[1];
}

void SetImage(QTreeWidgetItem* item, int number)
{
    item->setIcon(0, TreeImage(number));
    // The number is kept beside the icon, since a QIcon does not tell which number it was made
    // from.
    item->setData(0, kImageRole, number);
}

QTreeWidgetItem* DetailItem(QTreeWidgetItem* parent, const QString& text, int image)
{
    // The parent given to the constructor appends the item and owns it. Neither its kind nor its
    // flags let it be dragged.
    auto* item = new QTreeWidgetItem(parent, {text});
    item->setData(0, kItemKindRole, static_cast<int>(TreeItemKind::Detail));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    SetImage(item, image);
    return item;
}

}  // namespace

// ------------------------------------------------------------------ tree

CMappingTree::CMappingTree(const CHubCore& core, quint64 token, QWidget* parent)
    : QTreeWidget(parent), core_(core), token_(token)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// The default mapping can be dragged at any time, a client only while the core allows changes; the
// core is asked at each drag, not when the tree is filled. A null item, as with no current one, is
// refused.
bool CMappingTree::CanDrag(const QTreeWidgetItem* item) const
{
    if (!item)
        return false;
    switch (static_cast<TreeItemKind>(item->data(0, kItemKindRole).toInt())) {
    case TreeItemKind::DefaultMapping:
        return true;
    case TreeItemKind::Client:
        return core_.ChangeableMapping();
    case TreeItemKind::Detail:
        break;
    }
    return false;
}

QMimeData* CMappingTree::DragData(const QTreeWidgetItem* item) const
{
    if (!CanDrag(item))
        return nullptr;
    // The client id travels as decimal text; Remap() compares with the same default mark before it
    // reads a number.
    const bool is_default = item->data(0, kItemKindRole).toInt() == static_cast<int>(TreeItemKind::DefaultMapping);
    return MappingData(token_, is_default ? QString(kDragDefault) : item->data(0, kClientIdRole).toString());
}

QMimeData* CMappingTree::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    return items.size() == 1 ? DragData(items.front()) : nullptr;
}

void CMappingTree::startDrag(Qt::DropActions)
{
    QTreeWidgetItem* item = currentItem();
    QMimeData* data = DragData(item);
    if (!data)
        return;
    // exec() runs an event loop, in which the tree, and with it the drag as its child, may be
    // destroyed; the QPointer then turns null.
    QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(item->icon(0).pixmap(style()->pixelMetric(QStyle::PM_SmallIconSize)));
    // The item must not be used from here on: a Refresh() during the drag clears the tree and
    // deletes it. The result is not needed, as the drop itself makes the change, and the three
    // actions all have the same effect.
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    if (drag)
        drag->deleteLater();
}

// ----------------------------------------------------------- server list

CServerDropList::CServerDropList(quint64 token, QWidget* parent) : QListWidget(parent), token_(token)
{
    setViewMode(QListView::IconMode);
    setIconSize(QSize(32, 32));
    setGridSize(kServerGrid);
    // Rows cannot be moved by the user, because a row number is used as the server index.
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWordWrap(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    viewport()->setAcceptDrops(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// Gives the row that would take the drop, or -1 for data of another origin, for empty space and
// for a server that is not registered.
int CServerDropList::AcceptingRow(const QPoint& point, const QMimeData* data) const
{
    if (!ReadMappingData(data, token_))
        return -1;
    const QListWidgetItem* target = itemAt(point);
    return target && target->data(kAcceptsDropRole).toBool() ? row(target) : -1;
}

void CServerDropList::Highlight(int row)
{
    // Row -1 has no item, so it only clears the mark.
    clearSelection();
    if (QListWidgetItem* target = item(row))
        target->setSelected(true);
}

void CServerDropList::dragEnterEvent(QDragEnterEvent* event)
{
    // Looks at the data alone, not at the row: Qt sends no move events after a refused enter, and
    // a drag may well come in over empty space.
    if (ReadMappingData(event->mimeData(), token_))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CServerDropList::dragMoveEvent(QDragMoveEvent* event)
{
    // Refusing here concerns only the present position; the next move over a registered server is
    // accepted again.
    const int row = AcceptingRow(event->position().toPoint(), event->mimeData());
    Highlight(row);
    if (row >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void CServerDropList::dragLeaveEvent(QDragLeaveEvent* event)
{
    Highlight(-1);
    event->accept();
}

void CServerDropList::dropEvent(QDropEvent* event)
{
    Highlight(-1);
    // Worked out anew, since the list may have been refilled after the last move and the server
    // may no longer be registered.
    const int row = AcceptingRow(event->position().toPoint(), event->mimeData());
    if (row < 0) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The optional holds a value here, because AcceptingRow() has already read the same data with
    // the same token.
    emit Dropped(row, *ReadMappingData(event->mimeData(), token_));
}

// ---------------------------------------------------------------- dialog

CInfoMappingDialog::CInfoMappingDialog(CHubCore& core, QWidget* parent) : QDialog(parent), core_(core)
{
    // Tree and list share one random token, so a drag from another hub's dialog, whose client ids
    // mean other clients, does not match.
    const quint64 token = QRandomGenerator::system()->generate64();
    setWindowTitle(Text(0));
    setWindowIcon(HubIcon());
    setSizeGripEnabled(true);

    auto* hint = new QLabel(Text(kHint));
    vlk::SetControlId(*hint, kHint);
    hint->setWordWrap(true);

    tree_ = new CMappingTree(core_, token);
    vlk::SetControlId(*tree_, kTree);
    tree_->setAccessibleName(Text(kClientsGroup));
    auto* clients = new QGroupBox(Text(kClientsGroup));
    vlk::SetControlId(*clients, kClientsGroup);
    clients->setFixedWidth(kTreeWidth);
    (new QVBoxLayout(clients))->addWidget(tree_);

    servers_ = new CServerDropList(token);
    vlk::SetControlId(*servers_, kServerList);
    servers_->setAccessibleName(Text(kServerGroup));
    auto* server = new QGroupBox(Text(kServerGroup));
    vlk::SetControlId(*server, kServerGroup);
    (new QVBoxLayout(server))->addWidget(servers_);
    connect(servers_, &CServerDropList::Dropped, this, &CInfoMappingDialog::Remap);

    QPushButton* done = vlk::DialogButton(Text(kDone), kDone, QStyle::SP_DialogApplyButton, *style());
    connect(done, &QPushButton::clicked, this, &QDialog::accept);

    auto* panes = new QHBoxLayout;
    panes->addWidget(clients);
    panes->addWidget(server, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(panes, 1);
    layout->addWidget(done, 0, Qt::AlignLeft);
    resize(kDefaultSize);
}

void CInfoMappingDialog::Open()
{
    RestorePlacement();
    // Filled before showing, since Refresh() passes over a hidden dialog and the contents may be
    // old by now. The modality too must be set before show() to take effect.
    Fill();
    setWindowModality(Qt::WindowModal);
    show();
}

void CInfoMappingDialog::Refresh()
{
    if (isVisible())
        Fill();
}

void CInfoMappingDialog::done(int result)
{
    // accept() and reject() both come through done(), so the placement is saved whichever way the
    // dialog closes, and while it still shows.
    SavePlacement();
    QDialog::done(result);
}

void CInfoMappingDialog::Fill()
{
    FillServers();
    FillTree();
}

void CInfoMappingDialog::FillServers()
{
    servers_->clear();
    // Rows are added in the order of the server indexes, and Remap() relies on row and index being
    // the same.
    for (int index = 0; index < kServerCount; ++index) {
        const ServerKind& kind = kServerKinds[static_cast<std::size_t>(index)];
        const CServerWorker* server = core_.FindServer(index);
        // "No server" always counts as registered, so a mapping can always be dropped there.
        // Another kind needs a worker that is resolved; a null one counts as not registered.
        const bool registered = index == kNoServerIndex || (server && server->Resolved());
        const int icon = registered ? kind.icon_registered : kind.icon_unregistered;
        auto* row = new QListWidgetItem(ServerImage(icon), ServerName(index), servers_);
        row->setData(kImageRole, icon);
        row->setData(kAcceptsDropRole, registered);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
}

void CInfoMappingDialog::Label(QTreeWidgetItem* item, const QString& name, int server_index) const
{
    // The name is joined on after the filling, so a %s within a client's name stays as it is.
    item->setText(0, name + FillText(QStringLiteral(" (%s)"), {ServerName(server_index)}));
    // The bare name is kept for relabelling: "A (X)" becomes "A (Y)" and not "A (X) (Y)".
    item->setData(0, kNameRole, name);
    // A valid index 2 gives image 5 + 2 = 7; an invalid one gets the image of "no server".
    SetImage(item, kTreeImageServers + (IsServerIndex(server_index) ? server_index : kNoServerIndex));
}

void CInfoMappingDialog::FillTree()
{
    // clear() deletes the items, so the open clients are remembered by id and opened again below.
    // The mapping items under them are not remembered and come back closed.
    QSet<int> expanded;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = tree_->topLevelItem(i);
        for (int c = 0; c < root->childCount(); ++c) {
            if (root->child(c)->isExpanded())
                expanded.insert(root->child(c)->data(0, kClientIdRole).toInt());
        }
    }
    tree_->clear();
    const Qt::ItemFlags draggable = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;

    // The old pointer died with clear(). This item must be made before "Clients", because
    // ClientItem() looks for that one at top-level position 1.
    default_item_ = new QTreeWidgetItem(tree_);
    default_item_->setData(0, kItemKindRole, static_cast<int>(TreeItemKind::DefaultMapping));
    default_item_->setFlags(draggable);
    Label(default_item_, HubString(text::kDefaultMapping), core_.GetDefaultMapping());

    auto* clients = new QTreeWidgetItem(tree_, {HubString(text::kClientsItem)});
    clients->setData(0, kItemKindRole, static_cast<int>(TreeItemKind::Detail));
    clients->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    SetImage(clients, kTreeImageFolder);
    const bool changeable = core_.ChangeableMapping();
    for (const CClientView& client : core_.Clients()) {
        auto* item = new QTreeWidgetItem(clients);
        item->setData(0, kItemKindRole, static_cast<int>(TreeItemKind::Client));
        item->setData(0, kClientIdRole, client.id);
        item->setFlags(changeable ? draggable : draggable & ~Qt::ItemIsDragEnabled);
        Label(item, QString::fromStdString(client.name), client.server_index);
        // Counts anew for each client and is raised before use, so the first mapping is number 1.
        long number = 0;
        for (const CMappingEntry& entry : client.entries) {
            QTreeWidgetItem* mapping = DetailItem(
                item, FillText(HubString(text::kMappingItem), {QString::number(++number)}), kTreeImageFolder);
            DetailItem(mapping,
                       FillText(HubString(text::kDestinationItem), {QString::fromStdString(entry.destination)}),
                       kTreeImageText);
            DetailItem(mapping, FillText(HubString(text::kCommTypeItem), {QString::fromStdString(entry.comm_type)}),
                       kTreeImageText);
            // Shown as unsigned 32-bit numbers: a value of -1 reads 4294967295.
            DetailItem(mapping, QString::number(static_cast<std::uint32_t>(entry.request)), kTreeImageRequest);
            DetailItem(mapping, QString::number(static_cast<std::uint32_t>(entry.answer)), kTreeImageAnswer);
        }
        item->setExpanded(expanded.contains(client.id));
    }
    clients->setExpanded(true);
}

// Gives null when the client has left or the tree is still empty; callers must test for it.
QTreeWidgetItem* CInfoMappingDialog::ClientItem(std::int32_t id) const
{
    QTreeWidgetItem* clients = tree_->topLevelItem(1);
    for (int i = 0; clients && i < clients->childCount(); ++i) {
        if (clients->child(i)->data(0, kClientIdRole).toInt() == id)
            return clients->child(i);
    }
    return nullptr;
}

void CInfoMappingDialog::Remap(int row, const QString& what)
{
    if (what == QLatin1String(kDragDefault)) {
        core_.RemapDefault(row);
        // The label takes what the core now holds, not the row, so it stays right if the core did
        // not take the change.
        Label(default_item_, HubString(text::kDefaultMapping), core_.GetDefaultMapping());
        return;
    }
    bool ok = false;
    const std::int32_t id = what.toInt(&ok);
    // Asked again, since the core's answer may have changed after the drag began. Text that is not
    // a number is dropped too.
    if (!ok || !core_.ChangeableMapping())
        return;
    vlk::CWaitCursor wait;
    if (!core_.RemapClient(id, row))
        return;
    // Found by id, as the tree may have been rebuilt during the drag. The label changes only after
    // the core has taken the new server.
    if (QTreeWidgetItem* item = ClientItem(id))
        Label(item, item->data(0, kNameRole).toString(), row);
}

void CInfoMappingDialog::RestorePlacement()
{
    vlk::RegistryKey key;
    std::string text;
    // On the first opening, or when the value cannot be read or parsed, the dialog keeps the size
    // it has, at first kDefaultSize.
    if (vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, kPlacementKey, false, key) != vlk::RegStatus::Ok ||
        key.ReadString(kPlacementValue, text) != vlk::RegStatus::Ok)
        return;
    if (const auto placement = vlk::ParsePlacement(QString::fromStdString(text)))
        vlk::ApplyPlacement(*this, *placement);
}

void CInfoMappingDialog::SavePlacement() const
{
    vlk::RegistryKey key;
    // A failure is passed over: the dialog still closes, and the next opening uses the last stored
    // placement, if there is one.
    if (vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, kPlacementKey, true, key) == vlk::RegStatus::Ok)
        key.WriteString(kPlacementValue, vlk::FormatPlacement(vlk::PlacementOf(*this)).toStdString());
}

}  // namespace framehub
