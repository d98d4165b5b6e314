#pragma once
// What the user does with the handheld: connect and disconnect, open a
// handheld set, delete and rename sets, copy PC files onto the handheld and
// handheld sets into PC files, and choose the handheld's folder. Only
// handheld items of the tree are acted on; the tree shows what the
// handheld holds after every change. It is the command target of the
// "&Palm" commands, on the frame's route after the set commands; the frame
// keeps the connection state, which the relay's commands share. GUI thread
// only.

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <span>

#include "commands/command_target.h"

class QStandardItem;
class QWidget;

namespace zek {

class CDocManager;
class CMainFrame;
class CPalmClient;
class CSetCommands;
class CWorkspaceBar;
struct CProgramState;

class CPalmCommands : public QObject, public CCommandTarget {
    Q_OBJECT
public:
    CPalmCommands(CProgramState& state, CDocManager& documents, CWorkspaceBar& workspace, CSetCommands& sets,
                  CMainFrame& frame);
    ~CPalmCommands() override;

    // A double-click on a handheld set.
    void Open(QStandardItem* item);
    // Destroys the client object (the main window closes).
    void Release();

private:
    static std::span<const CCommandRow<CPalmCommands>> Rows();
    // The frame's state becomes Palm when the handheld answers.
    void Connect();
    // The frame's state becomes None unless a set stays open.
    void Disconnect();
    void DeleteMarked();
    void RenameCaret();
    void CopyPcFilesToPalm();
    void CopyMarkedToPc();
    void CloseSets();
    void ChooseFolder();

    // Enable rules.
    bool CanConnect() const;
    bool IsConnected() const;
    // The caret is a handheld set that is not open.
    bool CaretSetClosed() const;
    // The caret is a handheld set.
    bool CaretIsSet() const;
    bool SetOpen() const;

    void Tell(std::uint32_t id, const QString& text = {});
    // A yes-or-no question whose text takes name for its %s; Enter answers No.
    bool Ask(std::uint32_t id, const QString& name = {});
    CPalmClient& Client();
    bool StillConnected();
    void RefreshBranch();

    CProgramState& state_;
    CDocManager& documents_;
    CWorkspaceBar& workspace_;
    CSetCommands& sets_;
    CMainFrame& frame_;
    std::unique_ptr<CPalmClient> client_;
};

}  // namespace zek
