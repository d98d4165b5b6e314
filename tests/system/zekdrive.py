"""Drives zek as a user does: finds its controls through the accessibility
interface (AT-SPI) by role and accessible name, clicks them with real mouse
input (xdotool) and fills text fields through the interface.

Buttons and menu items are clicked, not triggered through AT-SPI: a control
that opens a modal dialog would hold the accessibility call until the
dialog closes.
"""

import subprocess
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

warnings.filterwarnings("ignore", category=DeprecationWarning)

TIMEOUT = 30.0  # seconds for any one thing to show up; a loaded machine is slow


class Failure(Exception):
    pass


def wait_for(what, probe, timeout=TIMEOUT):
    """Polls probe until it returns something true; that is the result."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            result = probe()
        except GLib.Error:
            result = None  # a control that went while it was looked at
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.1)


def matches(value, wanted):
    return wanted(value) if callable(wanted) else value == wanted


def role(acc):
    return acc.get_role_name()


def name(acc):
    return acc.get_name() or ""


def children(acc):
    for i in range(acc.get_child_count()):
        child = acc.get_child_at_index(i)
        if child is not None:
            yield child


def descendants(acc):
    for child in children(acc):
        yield child
        yield from descendants(child)


def find(root, role_name, wanted):
    """The first control below root of that role whose name matches, or None."""
    for acc in descendants(root):
        if role(acc) == role_name and matches(name(acc), wanted):
            return acc
    return None


def has_state(acc, state):
    return acc.get_state_set().contains(state)


def showing(acc):
    return acc is not None and has_state(acc, Atspi.StateType.SHOWING)


def enabled(acc):
    return acc is not None and has_state(acc, Atspi.StateType.ENABLED)


def text_of(acc):
    return Atspi.Text.get_text(acc, 0, Atspi.Text.get_character_count(acc))


def set_text(acc, text):
    if not Atspi.EditableText.set_text_contents(acc, text):
        raise Failure("the field %r took no text" % name(acc))


def click(acc, double=False):
    """A real mouse click at the middle of the control."""
    box = Atspi.Component.get_extents(acc, Atspi.CoordType.SCREEN)
    if box.width <= 0 or box.height <= 0:
        raise Failure("%s %r is not on the screen" % (role(acc), name(acc)))
    subprocess.run(["xdotool", "mousemove", "--sync", str(box.x + box.width // 2), str(box.y + box.height // 2),
                    "click", "--repeat", "2" if double else "1", "--delay", "80", "1"], check=True)


def application(app_name):
    """A program's accessible root, once it is on the accessibility bus."""
    desktop = Atspi.get_desktop(0)
    return wait_for("the program %s on the accessibility bus" % app_name,
                    lambda: next((a for a in children(desktop) if name(a) == app_name), None))


class Zek:
    """The running program's accessible tree."""

    def __init__(self, app_name="ZEK"):
        self.app = application(app_name)
        # The frame is titled by the program, or by the active document
        # followed by " - " and the program.
        self.frame = self.wait_window("frame", lambda n: n == app_name or n.endswith(" - " + app_name))
        # Qt shows a window before the X server maps it; a click before
        # that would miss it.
        wait_for("the main window mapped on the display", lambda: self.mapped_windows())

    def mapped_windows(self):
        """The program's X windows that are on the screen now."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.app.get_process_id()),
                                "--name", ""], capture_output=True, text=True)
        return set(found.stdout.split())

    def windows(self):
        return list(children(self.app))

    def window(self, role_name, wanted):
        return next((w for w in self.windows() if role(w) == role_name and matches(name(w), wanted)), None)

    def wait_window(self, role_name, wanted, what=None):
        """A window of the program; a dialog once it has the focus, so
        that it is on the screen and takes clicks."""
        def ready():
            window = self.window(role_name, wanted)
            if not showing(window) or (role_name == "dialog" and not has_state(window, Atspi.StateType.ACTIVE)):
                return None
            return window
        return wait_for(what or "the window %r" % (wanted,), ready)

    def wait_window_gone(self, role_name, wanted, what=None):
        wait_for(what or "the window %r to close" % (wanted,), lambda: self.window(role_name, wanted) is None)

    def dialogs(self):
        return [w for w in self.windows() if role(w) in ("dialog", "alert")]

    def wait_control(self, root, role_name, wanted, what=None, need_enabled=True):
        def probe():
            acc = find(root, role_name, wanted)
            return acc if showing(acc) and (enabled(acc) or not need_enabled) else None
        return wait_for(what or "%s %r" % (role_name, wanted), probe)

    def toolbar_button(self, wanted):
        return self.wait_control(self.frame, "push button", wanted, "the toolbar button %r" % (wanted,))

    def menu_command(self, menu, item):
        """Clicks a command of the menu bar: the menu, then its item."""
        bar = next(c for c in children(self.frame) if role(c) == "menu bar")
        click(self.wait_control(bar, "menu item", menu, "the menu %r" % menu))
        popup = wait_for("the menu %r to open" % menu,
                         lambda: next((p for p in children(find(bar, "menu item", menu)) if showing(p)), None))
        click(self.wait_control(popup, "menu item", item, "the menu item %r" % item))

    def status_text(self):
        bar = next(c for c in children(self.frame) if role(c) == "status bar")
        return " ".join(name(c) for c in children(bar) if role(c) == "label")

    def busy(self):
        """A relay step (its text ends in "...") holds the status line. A
        status tip of the control under the mouse may cover the idle text,
        so idle is told by the step's absence, not by that text."""
        return self.status_text().endswith("...")

    def workspace(self):
        return find(self.frame, "tree", "Workspace")

    def workspace_items(self):
        return [name(c) for c in children(self.workspace()) if role(c) == "table cell"]


def table_rows(table):
    """The rows of a table view as lists of their cells' texts."""
    rows = Atspi.Table.get_n_rows(table)
    columns = Atspi.Table.get_n_columns(table)
    return [[name(Atspi.Table.get_accessible_at(table, r, c)) for c in range(columns)] for r in range(rows)]


def wait_table(root, wanted, what=None):
    """A table below root whose name matches, once it has rows."""
    def filled():
        table = find(root, "table", wanted)
        return table if table is not None and table_rows(table) else None
    return wait_for(what or "the table %r" % (wanted,), filled)


def table_cell(table, row_name, column):
    """The cell in that column of the row whose first cell is row_name."""
    for r, row in enumerate(table_rows(table)):
        if row[0] == row_name:
            return Atspi.Table.get_accessible_at(table, r, column)
    raise Failure("no row %r in the table %r" % (row_name, name(table)))
