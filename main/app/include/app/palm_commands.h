#pragma once
// What the user does with the handheld: connect and disconnect, open a
// handheld set, delete and rename sets, copy PC files onto the handheld and
// handheld sets into PC files, and choose the handheld's folder. Only
// handheld items of the tree are acted on; the tree shows what the
// handheld holds after every change. GUI thread only.

#include <QObject>
#include <QString>

#include <memory>

class QStandardItem;
class QWidget;

namespace zek {

class CPalmClient;
class CDocManager;
class CSetCommands;
class CWorkspaceBar;
struct CProgramState;

class CPalmCommands : public QObject {
    Q_OBJECT
public:
    CPalmCommands(CProgramState& state, CDocManager& documents, CWorkspaceBar& workspace, CSetCommands& sets,
                  QWidget* window);
    ~CPalmCommands() override;

    // True when the handheld answered (the frame's state becomes 2).
    bool Connect();
    // False when a set stays open.
    bool Disconnect();
    void Open(QStandardItem* item);
    void DeleteMarked();
    void RenameCaret();
    void CopyPcFilesToPalm();
    void CopyMarkedToPc();
    void ChooseFolder();
    // Destroys the client object (the main window closes).
    void Release();

private:
    CPalmClient& Client();
    bool StillConnected();
    void RefreshBranch();

    CProgramState& state_;
    CDocManager& documents_;
    CWorkspaceBar& workspace_;
    CSetCommands& sets_;
    QWidget* window_;
    std::unique_ptr<CPalmClient> client_;
};

}  // namespace zek
