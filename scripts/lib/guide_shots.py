"""The user guide's pictures: drives zek on the demo chain through the tasks
that docs/USER_GUIDE.md describes and takes the main window (with the
dialog of the moment on top) after each of them.

  guide_shots.py BIN SCRATCH IMAGES   (run by scripts/guide-screenshots)
"""

import os
import subprocess
import sys

from zekdrive import (Atspi, Failure, Zek, application, children, click, enabled, find, name, set_text, showing,
                      table_cell, wait_for, wait_table)

BIN, SCRATCH, IMAGES = sys.argv[1:4]
PASSWORD = open(os.path.join(SCRATCH, "write-password")).read().strip()


def shoot(image, window):
    """The window's part of the screen, so that a dialog over it is in the
    picture; the pointer is moved off it first, so that no control shows
    its hover look."""
    subprocess.run(["xdotool", "mousemove", "--sync", "1279", "799"], check=True)
    box = Atspi.Component.get_extents(window, Atspi.CoordType.SCREEN)
    path = os.path.join(IMAGES, image)
    subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (box.width, box.height, box.x, box.y),
                    "+repage", path], check=True)
    print("Wrote", path, flush=True)


def relay_table(window_name):
    return window_name.startswith("Parameter") and window_name.endswith("ZEK")


def idle(zek):
    return not zek.busy()


def context_menu(zek, acc, keys):
    """Opens the control's context menu with a right click and chooses in
    it with the keys. The accessibility interface does not list a context
    menu among the program's windows, so its opening is seen as a new
    window on the X display."""
    before = zek.mapped_windows()
    box = Atspi.Component.get_extents(acc, Atspi.CoordType.SCREEN)
    subprocess.run(["xdotool", "mousemove", "--sync", str(box.x + box.width // 2), str(box.y + box.height // 2),
                    "click", "3"], check=True)
    wait_for("the context menu", lambda: zek.mapped_windows() - before)
    subprocess.run(["xdotool", "key", "--delay", "100"] + keys, check=True)


def connect_line():
    """Step one of the guide in the serial line server's window: choose
    the relay's port and connect. Started by the bus the server shows no
    window until asked to, as a copy started by hand asks it."""
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=VLK_ZEK_Serial.Application", "/Application",
                    "VLK.Window.Raise"], check=True, capture_output=True, timeout=30)
    server = application("uartgate")
    window = wait_for("the serial line server's window",
                      lambda: next((w for w in children(server) if name(w) == "VLK ZEK Serial Server" and showing(w)),
                                   None))
    # On Linux a combo box is named by its current text; the window has one.
    ports = find(window, "combo box", lambda n: True)
    click(ports)
    port = wait_for("the port list", lambda: (lambda item: item if showing(item) else None)(
        find(ports, "list item", lambda n: n.endswith("relay-line"))))
    click(port)
    connect = find(window, "push button", "Connect")
    wait_for("Connect usable", lambda: enabled(connect))
    shoot("line-server.png", window)
    click(connect)
    wait_for("the line open", lambda: enabled(find(window, "push button", "Disconnect")))
    click(find(window, "push button", "Hide"))


def main():
    connect_line()
    zek = Zek()

    # Connected, the relay's set read.
    click(zek.toolbar_button("Verbinden"))
    wait_for("the relay in the workspace", lambda: "Ausloesewerte" in zek.workspace_items())
    wait_for("the relay idle", lambda: idle(zek))
    click(zek.wait_control(zek.workspace(), "table cell", "Parameter"), double=True)
    table = wait_table(zek.frame, relay_table)
    wait_for("the read to end", lambda: idle(zek))
    shoot("connected.png", zek.frame)

    # Editing: the characteristic becomes normal inverse.
    click(table_cell(table, "Kennlinie", 1), double=True)
    dialog = zek.wait_window("dialog", "Kennlinie")
    click(zek.wait_control(dialog, "radio button", "NORMAL_INVERSE"))
    wait_for("the choice", lambda: find(dialog, "radio button", "NORMAL_INVERSE").get_state_set().contains(
        Atspi.StateType.CHECKED))
    shoot("edit-characteristic.png", zek.frame)
    click(zek.wait_control(dialog, "push button", "OK"))
    wait_for("the new characteristic", lambda: name(table_cell(table, "Kennlinie", 1)) == "NORMAL_INVERSE")

    # Writing under the write password.
    zek.menu_command("Relais", "Speichern")
    prompt = zek.wait_window("dialog", "Passwortabfrage ", "the write password prompt")
    set_text(zek.wait_control(prompt, "password text", lambda n: True), PASSWORD)
    ok = zek.wait_control(prompt, "push button", "OK", "OK enabled for the right password")
    shoot("write-password.png", zek.frame)
    click(ok)
    zek.wait_window_gone("dialog", "Passwortabfrage ")
    wait_for("the write to end", lambda: idle(zek) and not zek.dialogs())

    # The print driver's dialog.
    click(zek.toolbar_button("Aktuelles Dokument drucken"))
    driver = zek.wait_window("dialog", lambda n: n.startswith("Print:"), "the print driver's dialog")
    shoot("print-dialog.png", driver)
    click(zek.wait_control(driver, "push button", "Close"))
    zek.wait_window_gone("dialog", lambda n: n.startswith("Print:"))

    # The trip values, then the curve with the last trip marked.
    click(zek.wait_control(zek.workspace(), "table cell", "Ausloesewerte"), double=True)
    wait_table(zek.frame, lambda n: n.startswith("Ausloesewerte"))
    wait_for("the trip values read", lambda: idle(zek))
    click(table_cell(table, "Kennlinie", 0))
    click(zek.toolbar_button("Auslösekennlinie"))
    curve = wait_for("the curve window", lambda: find(zek.frame, "frame", lambda n: n.startswith("Auslösekennlinie")))
    shoot("curve.png", curve)

    # The handheld's sets, after the relay is let go.
    click(zek.toolbar_button("Abbrechen"))
    wait_for("the relay to leave the workspace", lambda: "ZEK" not in zek.workspace_items())
    zek.menu_command("Palm", "Palm mit PC verbinden")
    wait_for("the handheld's sets", lambda: "abzweig3.zek" in zek.workspace_items())
    click(zek.wait_control(zek.workspace(), "table cell", "abzweig3.zek"), double=True)
    wait_table(zek.frame, lambda n: n.startswith("abzweig3"))
    shoot("handheld.png", zek.frame)

    # Comparing the handheld's set with the PC file: the first entry of
    # "Vergleichen mit" in the menu of the handheld's set.
    context_menu(zek, zek.wait_control(zek.workspace(), "table cell", "abzweig3.zek"), ["Down", "Right", "Return"])
    compare = wait_for("the compare window", lambda: find(zek.frame, "frame", lambda n: n.startswith("Vergleich")))
    shoot("compare.png", compare)

    # The feeder and its incomer graded: both PC files marked, their
    # current ratios typed as the window asks for them.
    def pc_file(item):
        return zek.wait_control(zek.workspace(), "table cell", lambda n: n.endswith("Relais/" + item))
    click(pc_file("abzweig3.zek"))
    subprocess.run(["xdotool", "keydown", "ctrl"], check=True)
    click(pc_file("einspeisung.zek"))
    subprocess.run(["xdotool", "keyup", "ctrl"], check=True)
    zek.menu_command("View", "Staffelplan...")
    # The second prompt follows the first at once, under the same title.
    answered = None
    for ratio in ["100/1", "400/1"]:
        prompt = wait_for("the ratio prompt", lambda: next(
            (d for d in zek.dialogs() if name(d) == "Übersetzung" and d != answered and showing(d)), None))
        set_text(zek.wait_control(prompt, "text", lambda n: True), ratio)
        click(zek.wait_control(prompt, "push button", "OK"))
        answered = prompt
    zek.wait_window_gone("dialog", "Übersetzung")
    wait_for("the coordination window", lambda: find(zek.frame, "frame", lambda n: n.startswith("Staffelplan")))
    shoot("coordination.png", zek.frame)
    zek.menu_command("Datei", "Beenden")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("guide pictures failed:", failure, file=sys.stderr)
        sys.exit(1)
