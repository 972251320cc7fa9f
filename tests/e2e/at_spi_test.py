#!/usr/bin/env python3
"""The real program read by a real assistive-technology client (AT-SPI).

    at_spi_test.py VELORIN

Xvfb, a private D-Bus session with the accessibility bus (at-spi-bus-launcher),
and the program with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, all in the tests' own
environment (desktop.py); this script then reads it through pyatspi as a screen
reader does. Today is fixed at 30 December 9999 through libfaketime,
the locale is C.

Checked: the frame's name is the title, today's long date; the table "Calendar,
December 9999" has 6 rows and 7 columns, its column headers are "Sun".."Sat", every cell is
named with its own long date (blank cells empty), computed here from Python's
calendar; the one selected cell is today. Focus on the grid goes to that cell;
Right (real X key) selects and focuses 31 December, and the focus events carry
the new date. "Next year", pressed through its AT-SPI action, fails: the error
box reads "Invalid argument to date encode." and its OK button closes it, the
date kept. The change-year dialog's year box answers every text query at every
offset (the word at the end of "9999" hung Qt's own line edit), and its
attribute run at any offset covers the whole text, and the program stays
responsive. F10 quits with status 0.

Exits 77 (skipped) only when this machine lacks what an AT-SPI session needs
(pyatspi, the bus launcher, dbus, Xvfb, xdotool, libfaketime) or the
accessibility bus does not come up.
"""

import calendar
import datetime
import os
import subprocess
import sys
import time

import desktop
from desktop import Failure, check, long_date, skip, wait_for

TODAY = datetime.date(9999, 12, 30)

# Qt's C locale: short day names "Sun".."Sat".
HEADERS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"]
ERROR_TEXT = "Invalid argument to date encode."


def expected_cells(year, month):
    """Names of the 6 x 7 week cells, weeks from Sunday: the long date or ''."""
    leading = (datetime.date(year, month, 1).weekday() + 1) % 7  # Sunday first
    length = calendar.monthrange(year, month)[1]
    names = []
    for row in range(6):
        line = []
        for column in range(7):
            day = 7 * row + column + 1 - leading
            line.append(long_date(datetime.date(year, month, day)) if 1 <= day <= length else "")
        names.append(line)
    return names


class Session:
    """The program on the tests' desktop, and what pyatspi hears of it."""

    def __init__(self, program, desk):
        self.program = program
        self.desk = desk
        self.output = open(os.path.join(desk.scratch, "output"), "w+")
        self.velorin = None
        self.pyatspi = None
        self.events = []

    def start_velorin(self, today):
        env = self.desk.program_env("xcb", today, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.velorin = self.desk.start([self.program], env=env, stdout=self.output, stderr=subprocess.STDOUT)

    def stop(self):
        if self.velorin and self.velorin.poll() is None:
            self.velorin.kill()
            self.velorin.wait()

    # X input
    def x(self, *args):
        return self.desk.x(*args, timeout=30)

    def main_window(self):
        out = self.x("xdotool", "search", "--sync", "--onlyvisible", "--pid", str(self.velorin.pid),
                     "--name", "December")
        return out.split()[0]

    def key(self, window, key):
        self.x("xdotool", "windowfocus", "--sync", window)
        self.x("xdotool", "key", "--clearmodifiers", key)

    # AT-SPI
    def pump(self):
        """Delivers the events that arrived, as a screen reader's main loop would."""
        from gi.repository import GLib
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def listen(self):
        def record(event):
            try:
                name, role = event.source.name, event.source.getRoleName()
            except Exception:  # the source may be gone
                name, role = None, None
            self.events.append((event.type, role, name, event.detail1))
        self.listener = record
        self.pyatspi.Registry.registerEventListener(record, "focus:", "object:state-changed:focused",
                                                    "object:state-changed:selected",
                                                    "object:property-change:accessible-name")

    def application(self):
        return desktop.accessible_application(self.pyatspi, self.velorin.pid)

    find = staticmethod(desktop.find_accessible)

    def has_state(self, node, state):
        return node.getState().contains(state)


def selected_cells(session, table):
    grid = table.queryTable()
    found = []
    for row in range(grid.nRows):
        for column in range(grid.nColumns):
            cell = grid.getAccessibleAt(row, column)
            if session.has_state(cell, session.pyatspi.STATE_SELECTED):
                found.append(cell.name)
    return found


def focused_cell_events(session):
    return [(name, detail) for kind, role, name, detail in session.events
            if kind.startswith("object:state-changed:focused") and role == "table cell"]


def press(session, node, action_name="Press"):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check(action_name in names, f"{node.name!r} has no {action_name!r} action: {names}")
    action.doAction(names.index(action_name))


def run(session):
    pyatspi = session.pyatspi
    session.listen()
    session.start_velorin(TODAY)
    app = wait_for("the program on the accessibility bus", session.application, pump=session.pump)
    window = session.main_window()

    # The frame is named by the title bar: today's long date.
    frame = wait_for("the main frame", lambda: session.find(app, lambda n: n.getRole() == pyatspi.ROLE_FRAME))
    wait_for(f"the frame named {long_date(TODAY)!r}", lambda: frame.name == long_date(TODAY))

    # The grid: a table named with the month on show, of 6 week rows under the
    # weekday headers.
    table = session.find(frame, lambda n: n.getRole() == pyatspi.ROLE_TABLE)
    check(table is not None, "no table in the main window")
    check(table.name == "Calendar, December 9999", f"table named {table.name!r}")
    grid = table.queryTable()
    check((grid.nRows, grid.nColumns) == (6, 7), f"table is {grid.nRows} x {grid.nColumns}")
    # The headers come first among the children, then the week rows' cells; each is
    # the table's cell at its row and column, and tells its column but no row (so
    # that a screen reader speaks the day, not the week).
    for index in range(table.childCount):
        check((grid.getRowAtIndex(index), grid.getColumnAtIndex(index)) == (-1, index % 7),
              f"child {index} reads as row {grid.getRowAtIndex(index)}, column {grid.getColumnAtIndex(index)}")
        if index >= 7:
            check(grid.getIndexAt(index // 7 - 1, index % 7) == index,
                  f"cell {index // 7 - 1}, {index % 7} is child {grid.getIndexAt(index // 7 - 1, index % 7)}")
    headers = [grid.getColumnHeader(column).name for column in range(7)]
    check(headers == HEADERS, f"column headers {headers}")
    check([grid.getColumnDescription(c) for c in range(7)] == HEADERS, "column descriptions differ from headers")
    check(grid.getColumnHeader(0).getRole() == pyatspi.ROLE_TABLE_COLUMN_HEADER, "header cell role")
    check([table.getChildAtIndex(c).name for c in range(7)] == HEADERS, "header cells")
    names = [[grid.getAccessibleAt(r, c).name for c in range(7)] for r in range(6)]
    check(names == expected_cells(9999, 12), f"cell names {names}")
    check(grid.getAccessibleAt(0, 0).getRole() == pyatspi.ROLE_TABLE_CELL, "cell role")
    check(selected_cells(session, table) == [long_date(TODAY)], f"selected {selected_cells(session, table)}")

    # The buttons by their purpose, the logo by what it is.
    for name in ("Previous year", "Previous month", "Next month", "Next year"):
        button = session.find(frame, lambda n, name=name: n.name == name)
        check(button is not None and button.getRole() == pyatspi.ROLE_PUSH_BUTTON, f"no button {name!r}")
    logo = session.find(frame, lambda n: n.name == "Velorin logo")
    check(logo is not None and logo.getRole() == pyatspi.ROLE_IMAGE, "no image named 'Velorin logo'")

    # Focus into the grid: the screen reader is told of the selected cell, last.
    session.x("xdotool", "windowfocus", "--sync", window)
    table.queryComponent().grabFocus()
    wait_for("the focus on today's cell", lambda: (long_date(TODAY), 1) in focused_cell_events(session),
             pump=session.pump)
    today_cell = grid.getAccessibleAt(4, 4)
    check(today_cell.name == long_date(TODAY), f"week 5, column 5 is {today_cell.name!r}")
    check(session.has_state(today_cell, pyatspi.STATE_FOCUSED), "today's cell is not focused")
    # Half a second of the events that follow: none may take the focus on elsewhere.
    listened = time.monotonic() + 0.5
    while time.monotonic() < listened:
        session.pump()
        time.sleep(0.05)
    gains = [event for event in session.events if event[0].startswith("object:state-changed:focused")
             and event[3] == 1]
    check(gains[-1][1:3] == ("table cell", long_date(TODAY)),
          f"the focus went on to {gains[-1][1:3]} after the cell")

    # Right, a real key: 31 December is selected and focused, and announced.
    tomorrow = TODAY + datetime.timedelta(days=1)
    session.key(window, "Right")
    wait_for("31 December selected", lambda: selected_cells(session, table) == [long_date(tomorrow)])
    wait_for("the focus event of 31 December",
             lambda: (long_date(tomorrow), 1) in focused_cell_events(session), pump=session.pump)
    check(session.has_state(grid.getAccessibleAt(4, 5), pyatspi.STATE_FOCUSED), "31 December not focused")
    check(not session.has_state(today_cell, pyatspi.STATE_SELECTED), "30 December still selected")
    wait_for("the new title", lambda: frame.name == long_date(tomorrow))
    # Told, not only there to be read: a screen reader that keeps what it was told
    # hears 30 December lose the selection and the frame take its new name.
    wait_for("30 December told it is no longer selected",
             lambda: ("object:state-changed:selected", "table cell", long_date(TODAY), 0) in session.events,
             pump=session.pump)
    wait_for("the frame's new name told",
             lambda: any(kind == "object:property-change:accessible-name" and role == "frame"
                         for kind, role, _, _ in session.events), pump=session.pump)

    # "Next year" in 9999: the error box, read and closed through AT-SPI.
    next_year = session.find(frame, lambda n: n.name == "Next year")
    press(session, next_year)

    def error_box():
        return session.find(app, lambda n: n.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)
                            and n.name == "Velorin")

    box = wait_for("the error box", error_box)
    message = session.find(box, lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.name == ERROR_TEXT)
    check(message is not None,
          f"the error box does not read {ERROR_TEXT!r}: "
          f"{[n.name for n in [session.find(box, lambda n: n.getRole() == pyatspi.ROLE_LABEL)] if n]}")
    ok = session.find(box, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "OK")
    check(ok is not None, "no OK button in the error box")
    press(session, ok)
    wait_for("the error box to close", lambda: error_box() is None)
    check(frame.name == long_date(tomorrow), f"the failed move changed the title to {frame.name!r}")
    check(selected_cells(session, table) == [long_date(tomorrow)], "the failed move changed the selection")

    check_year_box_text_queries(session, app, window)

    # F10 quits.
    session.key(window, "F10")
    try:
        status = session.velorin.wait(timeout=30)
    except subprocess.TimeoutExpired:
        raise Failure("F10 did not end the program")
    check(status == 0, f"exit status {status}")


def check_year_box_text_queries(session, app, window):
    """F2 opens the change-year dialog; its year box, holding "9999", is asked for
    every piece at every offset, the way a screen reader or a braille display asks at
    the caret, each answer within the bus timeout; Esc closes the dialog."""
    pyatspi = session.pyatspi
    session.key(window, "F2")

    def dialog():
        return session.find(app, lambda n: n.getRole() == pyatspi.ROLE_DIALOG and n.name == "Change year...")

    box = wait_for("the change-year dialog's year box", lambda: (lambda d: d and session.find(
        d, lambda n: n.getRole() in (pyatspi.ROLE_ENTRY, pyatspi.ROLE_TEXT)
        and session.has_state(n, pyatspi.STATE_EDITABLE)))(dialog()))
    text = box.queryText()
    check(text.getText(0, -1) == "9999", f"the year box holds {text.getText(0, -1)!r}")
    # A hung program would keep each call waiting for the bus's 25 s.
    pyatspi.setTimeout(3000, 15000)
    boundaries = {
        "char": pyatspi.TEXT_BOUNDARY_CHAR, "word start": pyatspi.TEXT_BOUNDARY_WORD_START,
        "word end": pyatspi.TEXT_BOUNDARY_WORD_END, "sentence start": pyatspi.TEXT_BOUNDARY_SENTENCE_START,
        "sentence end": pyatspi.TEXT_BOUNDARY_SENTENCE_END, "line start": pyatspi.TEXT_BOUNDARY_LINE_START,
        "line end": pyatspi.TEXT_BOUNDARY_LINE_END,
    }
    for name, boundary in boundaries.items():
        for offset in range(6):
            for ask in (text.getTextAtOffset, text.getTextBeforeOffset, text.getTextAfterOffset):
                started = time.monotonic()
                try:
                    ask(offset, boundary)
                except Exception as error:
                    raise Failure(f"{ask.__name__}({offset}, {name}) on the year box: {error}")
                check(time.monotonic() - started < 2.0,
                      f"{ask.__name__}({offset}, {name}) took {time.monotonic() - started:.1f} s")
    # The query that hung: the word at the end, from the caret's side.
    answer = tuple(text.getTextAtOffset(4, pyatspi.TEXT_BOUNDARY_WORD_START))
    check(answer == ("9999", 0, 4), f"the word at the end of \"9999\" reads {answer}")
    check(tuple(text.getTextAtOffset(4, pyatspi.TEXT_BOUNDARY_CHAR)) == ("", 4, 4), "the character at the end")
    # One run of attributes over the whole text from any offset: a screen reader
    # speaks the runs it is given, joined, and an empty run cut the last digit off.
    for offset in (0, 2, 3, 4):
        for ask in ("getAttributeRun", "getAttributes"):
            answer = text.getAttributeRun(offset, False) if ask == "getAttributeRun" else text.getAttributes(offset)
            check(tuple(answer)[-2:] == (0, 4), f"{ask}({offset}) on \"9999\" gives the run {tuple(answer)[-2:]}")
    def dialog_windows():
        """The dialog's X windows (the main window matches the search too)."""
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(session.velorin.pid),
                                 "--name", "Change year"], env=session.desk.env, capture_output=True, text=True,
                                timeout=30)
        return [found for found in result.stdout.split() if found != window]

    session.key(wait_for("the dialog's window", dialog_windows)[0], "Escape")

    def dialog_shown():
        return bool(dialog_windows())

    wait_for("the change-year dialog to close", lambda: not dialog_shown())


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    program = os.path.abspath(sys.argv[1])
    desktop.require_pyatspi()
    desktop.require("Xvfb", "xdotool")
    desktop.require_accessibility_bus()
    if not desktop.FAKETIME_LIBRARY:
        skip("libfaketime is not installed")
    with desktop.Desktop() as desk:
        session = Session(program, desk)
        try:
            check(os.access(program, os.X_OK), f"no program at {program}")
            desk.start_xvfb((1024, 768))
            desk.start_dbus()
            desk.start_accessibility_bus()
            session.pyatspi = desk.pyatspi()
            run(session)
        except (Failure, subprocess.TimeoutExpired) as error:
            session.stop()
            return desktop.report_failure(error, session.output)
        finally:
            session.stop()
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
