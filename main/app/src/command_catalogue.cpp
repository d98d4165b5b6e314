#include "app/command_catalogue.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "docs/texts.h"
#include "commands/command_ids.h"

namespace zek {
namespace {

using namespace cmd;
using vlk::zek_text::kMenuFrame;
using vlk::zek_text::kMenuToolbars;

struct CCommandEntry {
    CommandId id;
    std::uint32_t menu;     // the menu whose text it shows; 0: a toolbar or key command
    std::uint32_t text_id;  // the string with its prompt and tool tip; 0: none
    const char* shortcut = "";
    const char* icon = nullptr;  // its toolbar image
};

constexpr CCommandEntry kCommands[] = {
    {kPrintSetup, kMenuFrame, 0},
    {kRecentFile1, kMenuFrame, 0},
    {kRecentFile2, kMenuFrame, 0},
    {kRecentFile3, kMenuFrame, 0},
    {kRecentFile4, kMenuFrame, 0},
    {kAbout, kMenuFrame, 0, "", "about"},
    {kExit, kMenuFrame, 0},
    {kWritePassword, kMenuFrame, 0},
    {kIGrPassword, kMenuFrame, 0},
    {kDirectories, kMenuFrame, 0},
    {kLanguage, kMenuFrame, 0},
    {kConnect, 0, kConnect, "", "connect"},
    {kDisconnect, 0, kDisconnect, "", "disconnect"},
    {kRelaySave, 0, kRelaySave, "", "relay-save"},
    {kRelayToPc, 0, kRelayToPc, "", "relay-to-pc"},
    {kPcToRelay, 0, kPcToRelay, "", "pc-to-relay"},
    {kMenuConnect, kMenuFrame, kConnect},
    {kMenuDisconnect, kMenuFrame, kDisconnect},
    {kMenuRelaySave, kMenuFrame, kRelaySave},
    {kMenuRelayToPc, kMenuFrame, kRelayToPc},
    {kMenuPcToRelay, kMenuFrame, kPcToRelay},
    {kNewSet, 0, kNewSet, "", "new-set"},
    {kAddPcFile, 0, kAddPcFile, "", "open-set"},
    {kPcSave, 0, kPcSave, "", "save-set"},
    {kPcClose, 0, kPcClose, "", "close-sets"},
    {kRemovePcBranch, 0, kRemovePcBranch, "", "remove-tree"},
    {kMenuNewSet, kMenuFrame, kNewSet, "Ctrl+N"},
    {kMenuOpen, kMenuFrame, kAddPcFile, "Ctrl+O"},
    {kMenuPcSave, kMenuFrame, kPcSave},
    {kMenuPcClose, kMenuFrame, kPcClose},
    {kMenuRemoveTree, kMenuFrame, kRemovePcBranch},
    {kPalmConnect, 0, kPalmConnect},
    {kPalmDisconnect, 0, kPalmDisconnect},
    {kPalmSave, 0, kPalmSave},
    {kPalmDelete, 0, kPalmDelete},
    {kPalmRename, 0, kPalmRename},
    {kPalmToPc, 0, kPalmToPc},
    {kPcToPalm, 0, kPcToPalm},
    {kPalmClose, 0, kPalmClose},
    {kMenuPalmConnect, kMenuFrame, kPalmConnect},
    {kMenuPalmDisconnect, kMenuFrame, kPalmDisconnect},
    {kMenuPalmSave, kMenuFrame, kPalmSave},
    {kMenuPalmDelete, kMenuFrame, kPalmDelete},
    {kMenuPalmRename, kMenuFrame, kPalmRename},
    {kMenuPalmToPc, kMenuFrame, kPalmToPc},
    {kMenuPcToPalm, kMenuFrame, kPcToPalm},
    {kMenuPalmClose, kMenuFrame, kPalmClose},
    {kPalmFolder, kMenuFrame, 0},
    {kIGrPermission, 0, kIGrPermission, "", "igr-permission"},
    {kPrint, 0, kPrint, "", "print"},
    {kPrintMarked, 0, kPrintMarked, "", "print-marked"},
    {kCurve, kMenuFrame, kCurve, "", "curve"},
    {kCsvExport, kMenuFrame, kCsvExport},
    {kRefresh, kMenuFrame, kRefresh, "F5"},
    {kCoordination, kMenuFrame, kCoordination},
    {kRecords, kMenuFrame, kRecords, "", "records"},
    {kToggleWorkspace, kMenuToolbars, kToggleWorkspace},
    {kToggleToolbar, kMenuToolbars, 0},
    {kToggleStatusBar, kMenuFrame, 0},
    {kWindowCascade, kMenuFrame, 0},
    {kWindowTile, kMenuFrame, 0},
    {kWindowArrange, kMenuFrame, 0},
};

// Menu layouts: a popup opens with its title key and ends with kEnd.
constexpr CommandId kSeparator = 0;
constexpr CommandId kEnd = 1;
constexpr CommandId kToolbarsMenu = 2;
bool IsPopup(CommandId id)
{
    return id >= vlk::zek_text::kPopupBase && id < vlk::zek_text::kPopupBase + 0x100;
}

using namespace vlk::zek_text;
constexpr CommandId kMenuBar[] = {
    kPopupDatei, kPrintSetup, kSeparator, kRecentFile1, kRecentFile2, kRecentFile3, kRecentFile4, kSeparator,
    kPopupEinstellungen, kWritePassword, kIGrPassword, kDirectories,
    kLanguage, kEnd, kSeparator, kExit, kEnd,
    kPopupRelais, kMenuConnect, kMenuDisconnect, kMenuRelaySave, kMenuRelayToPc, kMenuPcToRelay, kSeparator, kRecords,
    kEnd,
    kPopupPcParameter, kMenuNewSet, kMenuOpen, kMenuPcSave, kMenuPcClose, kMenuRemoveTree, kEnd,
    kPopupPalm, kMenuPalmConnect, kMenuPalmDisconnect, kMenuPcToPalm, kMenuPalmToPc, kMenuPalmDelete,
    kMenuPalmRename, kMenuPalmSave, kMenuPalmClose, kSeparator, kPalmFolder, kEnd,
    kPopupView, kToolbarsMenu, kToggleStatusBar, kSeparator, kRefresh, kSeparator, kCurve, kCsvExport, kCoordination,
    kEnd,
    kPopupWindow, kWindowCascade, kWindowTile, kWindowArrange, kEnd,
    kPopupHelp, kAbout, kEnd,
};

constexpr CommandId kToolbar[] = {
    kConnect, kDisconnect, kRelaySave, kRelayToPc, kPcToRelay, kSeparator,
    kNewSet, kAddPcFile, kPcSave, kPcClose, kRemovePcBranch, kSeparator,
    kIGrPermission, kPrint, kPrintMarked, kCurve, kRecords, kSeparator, kAbout,
};

constexpr CommandId kToolbarsEntries[] = {kToggleToolbar, kToggleWorkspace};

QString MenuTextOf(const CCommandEntry& command)
{
    const QString text = command.menu ? MenuText(command.menu, command.id) : QString();
    if (!text.isEmpty())
        return text;
    const QString string = command.text_id ? Text(command.text_id) : QString();
    const QString tip = TipOf(string);
    return command.menu || tip.isEmpty() ? PromptOf(string) : tip;
}

QAction* MakeAction(const CCommandEntry& command, QWidget& owner)
{
    auto* action = new QAction(MenuTextOf(command), &owner);
    action->setData(command.id);
    action->setObjectName(QString::number(command.id));
    const QString string = command.text_id ? Text(command.text_id) : QString();
    action->setStatusTip(PromptOf(string));
    const QString tip = TipOf(string);
    action->setToolTip(tip.isEmpty() ? CaptionOf(action->text()) : tip);
    if (*command.shortcut)
        action->setShortcut(QKeySequence(command.shortcut));
    if (command.icon)
        action->setIcon(QIcon(QString(":/zek/icons/%1.svg").arg(command.icon)));
    owner.addAction(action);
    return action;
}

}  // namespace

CCommandCatalogue::CCommandCatalogue(QWidget& owner)
{
    for (const CCommandEntry& command : kCommands)
        actions_[command.id] = MakeAction(command, owner);
}

QAction* CCommandCatalogue::Action(CommandId id) const
{
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

QList<QAction*> CCommandCatalogue::Actions() const
{
    QList<QAction*> actions;
    for (const auto& [id, action] : actions_)
        actions.append(action);
    return actions;
}

QMenu* CCommandCatalogue::BuildMenuBar(QMenuBar& bar) const
{
    QMenu* window_menu = nullptr;
    std::vector<QMenu*> open;
    for (const CommandId id : kMenuBar) {
        QMenu* current = open.empty() ? nullptr : open.back();
        if (IsPopup(id)) {
            QMenu* popup = current ? current->addMenu(MenuText(kMenuFrame, id)) : bar.addMenu(MenuText(kMenuFrame, id));
            popup->setObjectName(QString::number(id));
            if (id == kPopupWindow)
                window_menu = popup;
            open.push_back(popup);
        } else if (id == kEnd) {
            open.pop_back();
        } else if (id == kSeparator) {
            current->addSeparator();
        } else if (id == kToolbarsMenu) {
            QMenu* toolbars = current->addMenu(MenuText(kMenuFrame, kPopupToolbars));
            toolbars->setObjectName(QString::number(kPopupToolbars));
            FillToolbarsMenu(*toolbars);
        } else {
            current->addAction(Action(id));
        }
    }
    return window_menu;
}

// A button is named by its tool tip; where two buttons share one ("Speichern"
// for the relay's and the PC's set), each is named by its longer prompt so a
// screen reader can tell them apart.
void CCommandCatalogue::BuildToolBar(QToolBar& bar) const
{
    QStringList tips;
    for (const CommandId id : kToolbar)
        if (id != kSeparator)
            tips << Action(id)->toolTip();
    for (const CommandId id : kToolbar) {
        if (id == kSeparator) {
            bar.addSeparator();
            continue;
        }
        QAction* action = Action(id);
        bar.addAction(action);
        QWidget* button = bar.widgetForAction(action);
        if (!button)
            continue;
        const bool shared = tips.count(action->toolTip()) > 1 && !action->statusTip().isEmpty();
        button->setAccessibleName(shared ? action->statusTip() : action->toolTip());
        button->setAccessibleDescription(action->statusTip());
    }
}

void CCommandCatalogue::FillToolbarsMenu(QMenu& menu) const
{
    for (const CommandId id : kToolbarsEntries)
        menu.addAction(Action(id));
}

}  // namespace zek
