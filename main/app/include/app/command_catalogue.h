#pragma once
// Every command of the main program as one QAction, made once from one
// table: its number, the menu its text comes from, the string with its
// status prompt and tool tip, the command it is the same as (a menu entry
// beside its toolbar button), its shortcut and its toolbar image. The menu
// bar (menu 128, with the handheld's menu), the toolbar (toolbar 128) and
// the toolbar menu (menu 131) are laid out from tables too. What a command
// does and when it is enabled is its targets' business (command_target.h).
// GUI thread only.

#include <QList>

#include <map>

#include "commands/command_target.h"

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace zek {

class CCommandCatalogue {
public:
    // The actions belong to owner and are added to it, so their shortcuts
    // work wherever its window has the focus.
    explicit CCommandCatalogue(QWidget& owner);

    QAction* Action(CommandId id) const;
    QList<QAction*> Actions() const;
    // The command whose handler and state id takes: the one it is the same
    // as, else id itself. The targets' tables list only such commands.
    CommandId HandlerOf(CommandId id) const;

    // The menus of menu 128; returns the "&Window" menu, whose list of
    // child windows its owner keeps.
    QMenu* BuildMenuBar(QMenuBar& bar) const;
    void BuildToolBar(QToolBar& bar) const;
    // Menu 131 (the bars), for the toolbar's context menu and "&Toolbars".
    void FillToolbarsMenu(QMenu& menu) const;

private:
    std::map<CommandId, QAction*> actions_;
    std::map<CommandId, CommandId> same_as_;
};

}  // namespace zek
