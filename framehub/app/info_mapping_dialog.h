#pragma once
// "Info & mapping" (dialog 132): the tree of the default mapping and of the
// clients with their mapping entries, and the servers in index order.
// Dragging "Default mapping" or a client (the latter only while the mapping
// is changeable) onto a server remaps it. A drag carries "default" or the
// client's id together with a token of this window, so that only drags
// from this tree are taken and a tree rebuilt during the drag does no
// harm: the client is looked up when it is dropped, and one that has gone
// meanwhile is left alone. The window keeps its placement in the user's
// settings and is put back onto a screen when that placement is off them.
//
// GUI thread only: it reads the hub core (under the hub lock, through the
// core's methods) and remaps through it.

#include <QDialog>
#include <QListWidget>
#include <QString>
#include <QTreeWidget>

#include <cstdint>
#include <optional>

class QMimeData;

namespace framehub {

class CHubCore;

// Data roles of the tree's items and the server list's rows.
inline constexpr int kItemKindRole = Qt::UserRole;       // TreeItemKind
inline constexpr int kClientIdRole = Qt::UserRole + 1;   // a client item's id
inline constexpr int kImageRole = Qt::UserRole + 2;      // the image number (hub_icons.h)
inline constexpr int kAcceptsDropRole = Qt::UserRole + 3;  // a server row that takes drops
inline constexpr int kNameRole = Qt::UserRole + 4;         // an item's text before " (server)"

enum class TreeItemKind { DefaultMapping = 1, Client, Detail };

// The drag's data format.
inline constexpr char kMappingMimeType[] = "application/x-vlk-framehub-mapping";
inline constexpr char kDragDefault[] = "default";

class CMappingTree : public QTreeWidget {
    Q_OBJECT
public:
    CMappingTree(const CHubCore& core, quint64 token, QWidget* parent = nullptr);

    // True for "Default mapping", and for a client while the mapping is
    // changeable.
    bool CanDrag(const QTreeWidgetItem* item) const;
    // What a drag of the item carries; null when it may not be dragged.
    QMimeData* DragData(const QTreeWidgetItem* item) const;

protected:
    void startDrag(Qt::DropActions supported) override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;

private:
    const CHubCore& core_;
    const quint64 token_;
};

class CServerDropList : public QListWidget {
    Q_OBJECT
public:
    CServerDropList(quint64 token, QWidget* parent = nullptr);

signals:
    // A drag of this window's tree was dropped on a row that takes it;
    // what is "default" or a client id.
    void Dropped(int row, const QString& what);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The row under the point when it takes this drag, else -1.
    int AcceptingRow(const QPoint& point, const QMimeData* data) const;
    void Highlight(int row);

    const quint64 token_;
};

class CInfoMappingDialog : public QDialog {
    Q_OBJECT
public:
    CInfoMappingDialog(CHubCore& core, QWidget* parent = nullptr);

    // Restores the placement, fills both controls and shows the window,
    // modal to its parent.
    void Open();
    // Fills both controls anew while the window is open.
    void Refresh();
    // A drop on the server row: "default" moves the default mapping,
    // a client id that client; then the item is relabelled in place.
    void Remap(int row, const QString& what);

    CMappingTree* tree() const { return tree_; }
    CServerDropList* servers() const { return servers_; }

    void done(int result) override;

private:
    void Fill();
    void FillServers();
    void FillTree();
    // "<name> (<server>)" with the server's image.
    void Label(QTreeWidgetItem* item, const QString& name, int server_index) const;
    QTreeWidgetItem* ClientItem(std::int32_t id) const;
    void RestorePlacement();
    void SavePlacement() const;

    CHubCore& core_;
    CMappingTree* tree_;
    CServerDropList* servers_;
    QTreeWidgetItem* default_item_ = nullptr;  // owned by the tree
};

}  // namespace framehub
