"""One engineer's session with zek on the demo chain, end to end: connect,
read, a read that fails while the relay is silent and the refresh that
reads again, edit a value, write it under the write password (its answer
lost, the read-back finding it in the relay), read it back on a new
connection, print the set into a PDF file, disconnect and quit.

  system_test.py BIN SCRATCH   (run by run-system-test, which sets up the desktop)
"""

import os
import re
import subprocess
import sys

from zekdrive import (Failure, Zek, children, click, descendants, enabled, find, name, role, set_text, table_cell,
                      table_rows, text_of, wait_for, wait_table)

BIN, SCRATCH = sys.argv[1], sys.argv[2]
PASSWORD = open(os.path.join(SCRATCH, "write-password")).read().strip()
PDF = os.path.join(SCRATCH, "parameter.pdf")

TIME_ROW = "Zeit tI>"
OLD_TIME, NEW_TIME = "0.50   [ s ]", "0.70   [ s ]"
# The demo relay's set as the parameter view shows it.
DEMO_SET = [
    ["Nennstrom relativ", "1.25 x I min", ""],
    ["Kennlinie", "DEFINITE_TIME", ""],
    ["Faktor I>", "1.20   x Is", "1.50 x I min"],
    [TIME_ROW, OLD_TIME, ""],
    ["Faktor I>>", "4.00   x Is", "5.00 x I min"],
    ["Zeit tI>>", "0.10   [ s ]", ""],
    ["Ie>", "0.20   x Is", "0.25 x I min"],
    ["tIe>", "0.50   [ s ]", ""],
]


def step(text):
    print("step:", text, flush=True)


def is_parameter_window(window_name):
    return window_name.startswith("Parameter") and "ZEK" in window_name


def relay_control(command):
    """Changes the fault modes of relay-sim through its control FIFO."""
    with open(os.path.join(SCRATCH, "relay-control"), "w") as fifo:
        fifo.write(command + "\n")


def answer_message(zek, says, button):
    """Waits for the message box whose text contains says; clicks the button."""
    def shown():
        return next((d for d in zek.dialogs()
                     if any(says in name(c) for c in descendants(d) if role(c) == "label")), None)
    box = wait_for("the message %r" % says, shown)
    click(zek.wait_control(box, "push button", lambda n: n.replace("&", "") in button))
    wait_for("the message %r to close" % says, lambda: shown() is None)


def relay_store():
    """The set that relay-sim keeps, as zekctl shows it."""
    out = subprocess.run([os.path.join(BIN, "zekctl"), "show", os.path.join(SCRATCH, "relay.zek")],
                         capture_output=True, text=True).stdout
    return dict(line.split("\t")[:2] for line in out.splitlines() if "\t" in line)


def expect_no_dialog(zek, when):
    dialogs = [(role(d), name(d), [name(c) for c in children(d) if role(c) == "label"]) for d in zek.dialogs()]
    if dialogs:
        raise Failure("unexpected dialog %s: %s" % (when, dialogs))


def wait_idle(zek):
    """The relay's worker is done: its step (ending in "...") left the status line."""
    wait_for("the relay commands to be usable",
             lambda: not zek.busy() and enabled(find(zek.frame, "push button", "Abbrechen")))


def connect_and_open(zek):
    click(zek.toolbar_button("Verbinden"))
    wait_for("the relay in the workspace", lambda: {"ZEK", "Parameter"} <= set(zek.workspace_items()))
    wait_idle(zek)
    click(zek.wait_control(zek.workspace(), "table cell", "Parameter"), double=True)
    return wait_table(zek.frame, is_parameter_window, "the relay's parameter table")


def disconnect(zek):
    click(zek.toolbar_button("Abbrechen"))
    wait_for("the relay to leave the workspace", lambda: "ZEK" not in zek.workspace_items())
    wait_for("the parameter window to close", lambda: find(zek.frame, "table", is_parameter_window) is None)


def main():
    zek = Zek()

    step("connect and read")
    table = connect_and_open(zek)
    rows = table_rows(table)
    if rows != DEMO_SET:
        raise Failure("the relay's set reads as %s" % rows)

    step("a failed read says why; the refresh reads again")
    relay_control("silent on")
    zek.menu_command("View", "Aktualisieren")
    answer_message(zek, "Die Parameter konnten nicht aus dem Relais gelesen werden: das Relais antwortet nicht.",
                   ("No", "Nein"))
    relay_control("silent off")
    wait_idle(zek)
    zek.menu_command("View", "Aktualisieren")
    wait_idle(zek)
    expect_no_dialog(zek, "after the refresh")
    table = wait_table(zek.frame, is_parameter_window, "the relay's parameter table")
    if table_rows(table) != DEMO_SET:
        raise Failure("the refreshed set reads as %s" % table_rows(table))

    step("edit %s" % TIME_ROW)
    click(table_cell(table, TIME_ROW, 1), double=True)
    dialog = zek.wait_window("dialog", TIME_ROW, "the time dialog")  # titled with its row
    field = zek.wait_control(dialog, "text", lambda n: n.startswith("Bitte geben Sie eine Zeit zwischen"))
    if text_of(field) != "0.5":
        raise Failure("the time dialog shows %r" % text_of(field))
    set_text(field, "0.70")
    click(zek.wait_control(dialog, "push button", "OK"))
    wait_for("the edited value in the table", lambda: name(table_cell(table, TIME_ROW, 1)) == NEW_TIME)
    if relay_store().get(TIME_ROW) == NEW_TIME:
        raise Failure("the relay changed before the set was written")

    step("write under the write password; the answer is lost, the read-back finds the set")
    zek.menu_command("Relais", "Speichern")
    prompt = zek.wait_window("dialog", "Passwortabfrage ", "the write password prompt")
    if find(prompt, "label", "Achtung, Sie ändern die Parmeter in dem ZEK Gerät") is None:
        raise Failure("the prompt is not the write password's")
    set_text(zek.wait_control(prompt, "password text", lambda n: True), PASSWORD)
    # OK is enabled once the password has been checked. The relay answers
    # the write's first attempt after the client gave up on all of them,
    # and what follows at once.
    relay_control("late-once 4000")
    click(zek.wait_control(prompt, "push button", "OK", "OK enabled for the right password"))
    answer_message(zek, "Das Relais hält trotzdem den neuen Parametersatz.", ("OK",))
    wait_for("the new value in the relay", lambda: relay_store().get(TIME_ROW) == NEW_TIME)
    wait_idle(zek)
    expect_no_dialog(zek, "after the write")
    if relay_store() != {row[0]: row[1] for row in DEMO_SET if row[0] != TIME_ROW} | {TIME_ROW: NEW_TIME}:
        raise Failure("the relay holds %s" % relay_store())

    step("read back on a new connection")
    disconnect(zek)
    table = connect_and_open(zek)
    if name(table_cell(table, TIME_ROW, 1)) != NEW_TIME:
        raise Failure("read back: %s" % table_rows(table))

    step("print to PDF")
    click(zek.toolbar_button("Aktuelles Dokument drucken"))
    driver = zek.wait_window("dialog", lambda n: n.startswith("Print:"), "the print driver's dialog")
    click(zek.wait_control(driver, "push button", "Print..."))
    # Qt's printer dialog speaks the program's language, German here.
    printer = zek.wait_window("dialog", "Drucken", "the printer dialog")
    chosen = zek.wait_control(printer, "combo box", lambda n: True)
    if name(chosen) != "In PDF-Datei drucken":
        raise Failure("the printer dialog offers %r, not the PDF file" % name(chosen))
    set_text(zek.wait_control(printer, "text", "Ausgabedatei:"), PDF)
    click(zek.wait_control(printer, "push button", "Drucken"))
    zek.wait_window_gone("dialog", "Drucken")
    # The pages are drawn before the driver's dialog takes the next click.
    click(zek.wait_control(driver, "push button", "Close"))
    zek.wait_window_gone("dialog", lambda n: n.startswith("Print:"))
    text = subprocess.run(["pdftotext", "-layout", PDF, "-"], capture_output=True, text=True, check=True).stdout
    for pattern in (r"Zeit tI>\s+0\.70 \[ s \]", r"Faktor I>>\s+4\.00 x Is\s+5\.00 x I min", r"Parameter\s+ZEK"):
        if not re.search(pattern, text):
            raise Failure("the PDF has no %r:\n%s" % (pattern, text))

    step("disconnect and quit")
    disconnect(zek)
    expect_no_dialog(zek, "after disconnecting")
    if not enabled(find(zek.frame, "push button", "Verbinden")):
        raise Failure("Verbinden is not usable after disconnecting")
    zek.menu_command("Datei", "Beenden")
    print("system test: all steps passed", flush=True)


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("system test failed:", failure, file=sys.stderr)
        sys.exit(1)
