#pragma once
// What the user does with parameter sets in the workspace: a new set, a PC
// file added, the PC branch removed, a set opened by double-click (or its
// open document brought forward), the open sets of a kind closed with the
// save prompt, the recent files, the marked sets graded in a coordination
// window. It is the command target of those commands, on the frame's route
// after the frame. GUI thread only.

#include <QObject>

#include "app/recent_files.h"
#include "commands/command_target.h"
#include "documents/doc_kind.h"
#include "model/parameter_block.h"
#include "ui/message_box.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class QStandardItem;

namespace zek {

class CDocManager;
class CWorkspaceBar;
class CZEKDoc;
struct CProgramState;

class CSetCommands : public QObject, public CCommandTarget {
    Q_OBJECT
public:
    CSetCommands(CProgramState& state, CDocManager& documents, CWorkspaceBar& workspace);

    // "Neue Parameter <n>" under "PC Parameter".
    void NewSet();
    // Asks for a file and adds it.
    void AddPcFile();
    // Adds the file unless it is listed or no parameter file; false then.
    bool AddPcFile(const QString& path);
    // Adds the file if it is not listed yet and opens it (a file named on
    // the command line or opened from the desktop).
    void OpenFile(const QString& path);
    // Adds a file of the recent-file list; one that is gone leaves the list
    // with a message.
    void AddRecentFile(const QString& path);
    void RemovePcBranch();
    // Asks for every changed set of the kind whether to save it; a set that
    // is to be saved but cannot be, or whose answer is Cancel, stays open.
    void CloseOpenSetsOfKind(DocKind kind);
    // A double-click on a tree item (handheld sets: PalmSetActivated).
    void Open(QStandardItem* item);
    // A document of the kind for the set of that name, listed as open.
    CZEKDoc* OpenSet(DocKind kind, const QString& name);

    // The block of a set item as it is now: its open document's, else read
    // from its file or the handheld; nothing for a set not at hand.
    std::optional<vlk::dt_parameter> BlockOf(const QStandardItem& item) const;
    std::optional<vlk::dt_parameter> BlockOf(DocKind kind, const QString& name) const;
    // The other set items whose blocks are at hand.
    std::vector<QStandardItem*> CompareCandidates(const QStandardItem& item) const;
    // Both sets side by side in a window of their own.
    void Compare(const QStandardItem& first, const QStandardItem& second);
    // A set item's name in the compare window and its menu.
    static QString CompareName(const QStandardItem& item);
    // The items' sets whose blocks are at hand graded in a coordination
    // window, in the items' order; a message when fewer than two are.
    void Coordinate(const std::vector<QStandardItem*>& items);

    const CRecentFiles& recent_files() const { return recent_; }

signals:
    void RecentFilesChanged();
    void PalmSetActivated(QStandardItem* item);

private:
    static std::span<const CCommandRow<CSetCommands>> Rows();
    vlk::MessageAnswer Ask(std::uint32_t id, const QString& text, vlk::MessageButtons buttons);
    void ClosePcSets() { CloseOpenSetsOfKind(DocKind::PcSet); }
    void CoordinateMarked();
    template <int Index>
    void OpenRecentFile();
    bool PcSetOpen() const;
    bool HasPcBranch() const;
    template <int Index>
    bool HasRecentFile() const;
    // Every set item of the workspace (the roots' children).
    std::vector<QStandardItem*> SetItems() const;
    bool Activate(DocKind kind, const QString& name);
    void OpenPcSet(const QString& name);

    CProgramState& state_;
    CDocManager& documents_;
    CWorkspaceBar& workspace_;
    CRecentFiles recent_;
};

}  // namespace zek
