#!/usr/bin/env python3
"""The real program read by a real assistive-technology client (AT-SPI).

    at_spi_test.py VELORIN

Xvfb, a private D-Bus session (dbus-run-session) with the accessibility bus
(at-spi-bus-launcher), and the program with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 in
the tests' own environment (desktop.py); this script then reads it through pyatspi
as a screen reader does. Today is fixed at 30 December 9999 through libfaketime,
the locale is C.

Checked: the frame's name is the title, today's long date; the table "Calendar,
December 9999" has 6 rows and 7 columns, its column headers are "Sun".."Sat", every cell is
named with its own long date (blank cells empty), computed here from Python's
calendar; the one selected cell is today. Focus on the grid goes to that cell;
Right (real X key) selects and focuses 31 December, and the focus events carry
the new date. "Next year", pressed through its AT-SPI action, fails: the error
box reads "Invalid argument to date encode." and its OK button closes it, the
date kept. The change-year dialog's year box answers every text query at every
offset (the word at the end of "9999" hung Qt's own line edit) and the program
stays responsive. F10 quits with status 0.

Exits 77 (skipped) only when this machine lacks what an AT-SPI session needs
(pyatspi, the bus launcher, dbus-run-session, Xvfb, xdotool, libfaketime) or the
accessibility bus does not come up.
"""

import calendar
import datetime
import os
import shutil
import signal
import subprocess
import sys
import time

import desktop

SKIP = 77
BUS_LAUNCHERS = ["/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"]
SYSTEM_PYTHON = "/usr/bin/python3"
TODAY = datetime.date(9999, 12, 30)
INSIDE = "--inside-session"

# Qt's C locale: "dddd, d MMMM yyyy" in English; short day names "Sun".."Sat".
WEEKDAYS = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]
MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August",
          "September", "October", "November", "December"]
HEADERS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"]
ERROR_TEXT = "Invalid argument to date encode."


def long_date(day):
    return f"{WEEKDAYS[day.weekday()]}, {day.day} {MONTHS[day.month - 1]} {day.year}"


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


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def skip(reason):
    print(f"skipped: {reason}")
    sys.exit(SKIP)


def wait_for(what, probe, timeout=30.0, pump=None):
    deadline = time.monotonic() + timeout
    while True:
        if pump:
            pump()
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.05)


# ---- outside the session: tools, Xvfb, then this script again in a D-Bus session ----

def outside(program):
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        # Debian's pyatspi is for Debian's interpreter; another python3 may come first in PATH.
        if os.path.exists(SYSTEM_PYTHON) and os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON):
            os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON, os.path.abspath(__file__), program])
        skip("python3-pyatspi is not installed")
    for tool in ("Xvfb", "xdotool", "dbus-run-session", "dbus-send"):
        if shutil.which(tool) is None:
            skip(f"{tool} is not installed")
    if not any(os.access(path, os.X_OK) for path in BUS_LAUNCHERS):
        skip("at-spi-bus-launcher (at-spi2-core) is not installed")
    if not desktop.FAKETIME_LIBRARY:
        skip("libfaketime is not installed")
    check(os.access(program, os.X_OK), f"no program at {program}")

    with desktop.Desktop() as session:
        session.start_xvfb((1024, 768))
        # The session bus ends with its child; the daemons it started go with it.
        result = subprocess.run(
            ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), INSIDE, program],
            env=dict(session.env, VELORIN_A11Y_SCRATCH=session.scratch), stdin=subprocess.DEVNULL, timeout=280)
        return result.returncode


# ---- inside the session ----



class Session:
    def __init__(self, program):
        self.program = program
        self.scratch = os.environ["VELORIN_A11Y_SCRATCH"]
        self.output = open(os.path.join(self.scratch, "output"), "w+")
        self.launcher = None
        self.velorin = None
        self.pyatspi = None
        self.events = []

    def start_bus(self):
        """The launcher as a child of this script, so that it and the bus it starts
        end with the test; the session bus would start one of its own, orphaned, on
        the first request for the bus address."""
        launcher = next(path for path in BUS_LAUNCHERS if os.access(path, os.X_OK))
        self.launcher = subprocess.Popen([launcher, "--launch-immediately"], stdin=subprocess.DEVNULL,
                                         stdout=self.output, stderr=subprocess.STDOUT)

        def launcher_on_bus():
            result = subprocess.run(
                ["dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
                 "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                capture_output=True, text=True, timeout=10)
            return result.returncode == 0 and "true" in result.stdout

        def bus_address():
            result = subprocess.run(
                ["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus", "/org/a11y/bus",
                 "org.a11y.Bus.GetAddress"], capture_output=True, text=True, timeout=10)
            return result.returncode == 0 and result.stdout.strip()

        try:
            wait_for("the accessibility bus launcher", lambda: launcher_on_bus() or self.launcher.poll() is not None,
                     timeout=20)
            check(self.launcher.poll() is None, "at-spi-bus-launcher ended")
            wait_for("the accessibility bus", bus_address, timeout=20)
        except Failure:
            self.output.seek(0)
            print(self.output.read(), file=sys.stderr)
            skip("the AT-SPI accessibility bus did not start in this environment")
        import pyatspi  # connects to the bus just started
        self.pyatspi = pyatspi

    def start_velorin(self, today):
        env = dict(os.environ)
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "LD_PRELOAD": desktop.FAKETIME_LIBRARY,
            "FAKETIME": today.strftime("@%Y-%m-%d 10:00:00"),
            "FAKETIME_DONT_FAKE_MONOTONIC": "1",
            # Real file times: with faked ones fontconfig takes every cache for stale
            # and, as root, rewrites the system's, slowing every other program's start.
            "NO_FAKE_STAT": "1",
            # A sanitized build wants its runtime first among the loaded libraries.
            "ASAN_OPTIONS": ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "verify_asan_link_order=0"])),
        })
        env.pop("VELORIN_A11Y_SCRATCH", None)
        self.velorin = subprocess.Popen([self.program], env=env, stdin=subprocess.DEVNULL,
                                        stdout=self.output, stderr=subprocess.STDOUT)

    def stop(self):
        if self.velorin and self.velorin.poll() is None:
            self.velorin.kill()
            self.velorin.wait()
        if self.launcher and self.launcher.poll() is None:
            # The accessibility bus and the registry it started go first, children
            # before parents, so that each is reaped by its parent.
            for level in reversed(desktop.descendants(self.launcher.pid)):
                for pid in level:
                    try:
                        os.kill(pid, signal.SIGTERM)
                    except ProcessLookupError:
                        pass
                time.sleep(0.2)
            self.launcher.terminate()
            try:
                self.launcher.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.launcher.kill()
                self.launcher.wait()

    # X input
    def x(self, *args):
        result = subprocess.run(args, capture_output=True, text=True, timeout=30)
        check(result.returncode == 0, f"{' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout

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
        desktop = self.pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.name == "Velorin":
                return app
        return None

    def find(self, root, predicate):
        """The first accessible under root (root included), depth first, that matches."""
        stack = [root]
        while stack:
            node = stack.pop()
            if node is None:
                continue
            try:
                if predicate(node):
                    return node
                stack.extend(node.getChildAtIndex(i) for i in reversed(range(node.childCount)))
            except Exception:  # a node that went away while walking
                continue
        return None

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
    wait_for("no later focus", lambda: True, timeout=0.5, pump=session.pump)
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
    def dialog_windows():
        """The dialog's X windows (the main window matches the search too)."""
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(session.velorin.pid),
                                 "--name", "Change year"], capture_output=True, text=True, timeout=30)
        return [found for found in result.stdout.split() if found != window]

    session.key(wait_for("the dialog's window", dialog_windows)[0], "Escape")

    def dialog_shown():
        return bool(dialog_windows())

    wait_for("the change-year dialog to close", lambda: not dialog_shown())


def inside(program):
    session = Session(program)
    try:
        session.start_bus()
        run(session)
    except (Failure, subprocess.TimeoutExpired) as error:
        session.stop()
        session.output.seek(0)
        print(f"FAIL: {error}\nprogram output:\n{session.output.read()}", file=sys.stderr)
        return 1
    finally:
        session.stop()
    print("PASS")
    return 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == INSIDE:
        return inside(os.path.abspath(sys.argv[2]))
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        return outside(os.path.abspath(sys.argv[1]))
    except Failure as error:
        print(f"FAIL: {error}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
