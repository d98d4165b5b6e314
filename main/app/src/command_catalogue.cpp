/*
 * Turns one table of commands into the QActions that the menus and the toolbar share, and builds
 * both from flat id lists. The constructor makes an action for each row; the builders then look
 * actions up by id, so every command in a layout needs a row in the table. Menu entries and
 * toolbar buttons for the same job are separate actions, tied together by same_as, which HandlerOf
 * resolves for the code that runs or enables them.
 */
#include "app/command_catalogue.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "commands/command_ids.h"
#include "documents/texts.h"

namespace zek {
namespace {

using namespace cmd;
using vlk::zek_text::kMenuFrame;
using vlk::zek_text::kMenuToolbars;

// The rows are written by position, so a field added or moved here changes the meaning of each row
// in kCommands.
struct CCommandEntry {
    CommandId id;
    std::uint32_t menu;     // the menu whose text it shows; 0: a toolbar or key command
    std::uint32_t text_id;  // the string with its prompt and tool tip; 0: none, or its same_as's
    // The command whose handler and state it takes (a menu entry beside its
    // toolbar button); 0: its own.
    CommandId same_as = 0;
    // Never null: MakeAction reads its first character to tell whether there is a shortcut. The
    // icon is tested for null instead.
    const char* shortcut = "";
    const char* icon = nullptr;  // its toolbar image
};

// Columns: command, menu, text, same as, shortcut, toolbar image.
constexpr CCommandEntry kCommands[] = {
    {kPrintSetup, kMenuFrame, 0},
    {kRecentFile1, kMenuFrame, 0},
    {kRecentFile2, kMenuFrame, 0},
    {kRecentFile3, kMenuFrame, 0},
    {kRecentFile4, kMenuFrame, 0},
    {kAbout, kMenuFrame, 0, 0, "", "about"},
    {kExit, kMenuFrame, 0},
    {kWritePassword, kMenuFrame, 0},
    {kIGrPassword, kMenuFrame, 0},
    {kDirectories, kMenuFrame, 0},
    {kLanguage, kMenuFrame, 0},
    {kConnect, 0, kConnect, 0, "", "connect"},
    {kDisconnect, 0, kDisconnect, 0, "", "disconnect"},
    {kRelaySave, 0, kRelaySave, 0, "", "relay-save"},
    {kRelayToPc, 0, kRelayToPc, 0, "", "relay-to-pc"},
    {kPcToRelay, 0, kPcToRelay, 0, "", "pc-to-relay"},
    {kMenuConnect, kMenuFrame, 0, kConnect},
    {kMenuDisconnect, kMenuFrame, 0, kDisconnect},
    {kMenuRelaySave, kMenuFrame, 0, kRelaySave},
    {kMenuRelayToPc, kMenuFrame, 0, kRelayToPc},
    {kMenuPcToRelay, kMenuFrame, 0, kPcToRelay},
    {kNewSet, 0, kNewSet, 0, "", "new-set"},
    {kAddPcFile, 0, kAddPcFile, 0, "", "open-set"},
    {kPcSave, 0, kPcSave, 0, "", "save-set"},
    {kPcClose, 0, kPcClose, 0, "", "close-sets"},
    {kRemovePcBranch, 0, kRemovePcBranch, 0, "", "remove-tree"},
    {kMenuNewSet, kMenuFrame, 0, kNewSet, "Ctrl+N"},
    {kMenuOpen, kMenuFrame, 0, kAddPcFile, "Ctrl+O"},
    {kMenuPcSave, kMenuFrame, 0, kPcSave},
    {kMenuPcClose, kMenuFrame, 0, kPcClose},
    {kMenuRemoveTree, kMenuFrame, 0, kRemovePcBranch},
    {kPalmConnect, 0, kPalmConnect},
    {kPalmDisconnect, 0, kPalmDisconnect},
    {kPalmSave, 0, kPalmSave},
    {kPalmDelete, 0, kPalmDelete},
    {kPalmRename, 0, kPalmRename},
    {kPalmToPc, 0, kPalmToPc},
    {kPcToPalm, 0, kPcToPalm},
    {kPalmClose, 0, kPalmClose},
    {kMenuPalmConnect, kMenuFrame, 0, kPalmConnect},
    {kMenuPalmDisconnect, kMenuFrame, 0, kPalmDisconnect},
    {kMenuPalmSave, kMenuFrame, 0, kPalmSave},
    {kMenuPalmDelete, kMenuFrame, 0, kPalmDelete},
    {kMenuPalmRename, kMenuFrame, 0, kPalmRename},
    {kMenuPalmToPc, kMenuFrame, 0, kPalmToPc},
    {kMenuPcToPalm, kMenuFrame, 0, kPcToPalm},
    {kMenuPalmClose, kMenuFrame, 0, kPalmClose},
    {kPalmFolder, kMenuFrame, 0},
    {kIGrPermission, 0, kIGrPermission, 0, "", "igr-permission"},
    {kPrint, 0, kPrint, 0, "", "print"},
    {kPrintMarked, 0, kPrintMarked, 0, "", "print-marked"},
    {kCurve, kMenuFrame, kCurve, 0, "", "curve"},
    {kCsvExport, kMenuFrame, kCsvExport},
    {kRefresh, kMenuFrame, kRefresh, 0, "F5"},
    {kCoordination, kMenuFrame, kCoordination},
    {kRecords, kMenuFrame, kRecords, 0, "", "records"},
    {kToggleWorkspace, kMenuToolbars, kToggleWorkspace},
    {kToggleToolbar, kMenuToolbars, 0},
    {kToggleStatusBar, kMenuFrame, 0},
    {kWindowCascade, kMenuFrame, 0},
    {kWindowTile, kMenuFrame, 0},
    {kWindowArrange, kMenuFrame, 0},
};

// Menu layouts: a popup opens with its title key and ends with kEnd.
constexpr CommandId kSeparator = 0;
// This mark and the two beside it stand among command ids in the layouts, so no command there may
// have the number 0, 1 or 2.
constexpr CommandId kEnd = 1;
constexpr CommandId kToolbarsMenu = 2;
// Popup keys fill the 256 numbers from kPopupBase: kPopupBase + 255 opens a menu, kPopupBase + 256
// does not. BuildMenuBar makes this test first, so a command numbered in that range would become
// an empty popup.
bool IsPopup(CommandId id)
{
    return id >= vlk::zek_text::kPopupBase && id < vlk::zek_text::kPopupBase + 0x100;
}

using namespace vlk::zek_text;
// Popups nest like brackets. kPopupEinstellungen comes before the kEnd of kPopupDatei and so
// becomes its submenu; the first kEnd returns to kPopupDatei, and the one after kExit closes that.
// Each popup needs exactly one kEnd, and separators and commands must stand inside a popup.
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

// BuildToolBar uses the action of each id without a null test, so an id that has no row in
// kCommands must not be put here.
constexpr CommandId kToolbar[] = {
    kConnect, kDisconnect, kRelaySave, kRelayToPc, kPcToRelay, kSeparator,
    kNewSet, kAddPcFile, kPcSave, kPcClose, kRemovePcBranch, kSeparator,
    kIGrPermission, kPrint, kPrintMarked, kCurve, kRecords, kSeparator, kAbout,
};

constexpr CommandId kToolbarsEntries[] = {kToggleToolbar, kToggleWorkspace};

// The string with its prompt and tool tip; empty when it has none.
QString StringOf(const CCommandEntry& command)
{
    // kMenuConnect has no text of its own and takes the string of kConnect through same_as; kExit
    // has neither and gets an empty string.
    const std::uint32_t id = command.text_id ? command.text_id : command.same_as;
    return id ? Text(id) : QString();
}

// The menu resource comes first. Without a text there, a command that has a menu shows its prompt,
// while one without a menu shows its tool tip, or the prompt when the tip is empty. So kConnect,
// with menu 0, is named by its tip, but kCurve would fall back to its prompt.
QString MenuTextOf(const CCommandEntry& command)
{
    const QString text = command.menu ? MenuText(command.menu, command.id) : QString();
    if (!text.isEmpty())
        return text;
    const QString string = StringOf(command);
    const QString tip = TipOf(string);
    return command.menu || tip.isEmpty() ? PromptOf(string) : tip;
}

QAction* MakeAction(const CCommandEntry& command, QWidget& owner)
{
    auto* action = new QAction(MenuTextOf(command), &owner);
    action->setData(command.id);
    action->setObjectName(QString::number(command.id));
    const QString string = StringOf(command);
    action->setStatusTip(PromptOf(string));
    const QString tip = TipOf(string);
    // The fallback reads the action's text, which the constructor call above has already set.
    action->setToolTip(tip.isEmpty() ? CaptionOf(action->text()) : tip);
    if (*command.shortcut)
        action->setShortcut(QKeySequence(command.shortcut));
    if (command.icon)
        action->setIcon(QIcon(QString(":/zek/icons/%1.svg").arg(command.icon)));
    // Qt serves a shortcut only for an action that is on a widget. The owner carries them all,
    // including those such as kPalmConnect that are in neither the menu bar nor the toolbar.
    owner.addAction(action);
    return action;
}

}  // namespace

// The actions are children of owner, which deletes them; the map holds plain pointers that are
// good only while owner lives. Ids must be unique in the table, or the later row would replace the
// earlier one in the map while both actions stay on owner.
CCommandCatalogue::CCommandCatalogue(QWidget& owner)
{
    for (const CCommandEntry& command : kCommands) {
        actions_[command.id] = MakeAction(command, owner);
        if (command.same_as)
            same_as_[command.id] = command.same_as;
    }
}

// Follows one step only: kMenuConnect gives kConnect, and kConnect gives itself. A same_as must
// therefore name a command that has none of its own.
CommandId CCommandCatalogue::HandlerOf(CommandId id) const
{
    const auto it = same_as_.find(id);
    return it == same_as_.end() ? id : it->second;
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

// Walks kMenuBar with a stack of the open popups, whose top takes the next entry. Returns the
// window popup, which the layout marks only by its key, or null if the layout had none.
QMenu* CCommandCatalogue::BuildMenuBar(QMenuBar& bar) const
{
    QMenu* window_menu = nullptr;
    std::vector<QMenu*> open;
    for (const CommandId id : kMenuBar) {
        // Null only between top-level popups, where the next entry has to be a popup key.
        QMenu* current = open.empty() ? nullptr : open.back();
        if (IsPopup(id)) {
            QMenu* popup = current ? current->addMenu(MenuText(kMenuFrame, id)) : bar.addMenu(MenuText(kMenuFrame, id));
            popup->setObjectName(QString::number(id));
            if (id == kPopupWindow)
                window_menu = popup;
            open.push_back(popup);
        } else if (id == kEnd) {
            // Takes for granted that a popup is open; a surplus kEnd would pop an empty vector.
            open.pop_back();
        } else if (id == kSeparator) {
            current->addSeparator();
        } else if (id == kToolbarsMenu) {
            // This submenu is filled here at once and never goes on the stack, so kToolbarsMenu
            // takes no kEnd in the layout.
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
    // All tips are collected before any button is named, because the first of two buttons with the
    // same tip must already count as shared.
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
        // The count includes the button's own tip, so 1 means unique and 2 or more means shared.
        // An action without a prompt keeps its tip, since an empty name would tell a screen reader
        // nothing.
        const bool shared = tips.count(action->toolTip()) > 1 && !action->statusTip().isEmpty();
        button->setAccessibleName(shared ? action->statusTip() : action->toolTip());
        button->setAccessibleDescription(action->statusTip());
    }
}

// Adds the catalogue's own actions, not copies, so a check mark or enabled state set on one shows
// in every menu filled here.
void CCommandCatalogue::FillToolbarsMenu(QMenu& menu) const
{
    for (const CommandId id : kToolbarsEntries)
        menu.addAction(Action(id));
}

}  // namespace zek
