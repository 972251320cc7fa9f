#!/usr/bin/env python3
"""The real program on an X server of its own (Xvfb), driven by real X input.

    e2e_test.py VELORIN

Today is fixed at 31 August 2015 through libfaketime when it is installed (the real
date otherwise); the program runs in the tests' own environment (desktop.py:
scratch settings, the C locale, the project's fonts). The run: the window opens
centred at the default size with today's long date as its title; a click on
" Month" moves to 30 September (the 31st guard); F2 opens the year dialog, whose text
is not a number the first time (the error box) and 1992 the second; text pasted
into the dialog's year box through the real X clipboard and selection (Ctrl+V,
Shift+Insert, the context menu's Paste, the middle button) keeps to four characters
in lower case; F10 quits with status 0, having written the window size and the logo
flag to Velorin.ini. A second start takes its size from that file. Exits 77
(skipped) when Xvfb, xdotool or xclip is missing.
"""

import calendar
import datetime
import os
import re
import subprocess
import sys

import desktop
from desktop import Failure, check, long_date, wait_for

FAKE_TODAY = datetime.date(2015, 8, 31)

# The main window's design: the bottom panel's height and " Month" within it.
BOTTOM_PANEL_HEIGHT = 49
MONTH_FORWARD_CENTRE = (280 + 40, 8 + 18)
DEFAULT_OUTER_SIZE = (482, 399)
# The year dialog's design: the centre of its year box.
YEAR_BOX_CENTRE = (204 + 147 // 2, 39 + 38 // 2)


def month_forward(day):
    """The date after " Month": the same day, or the last day of a shorter month."""
    year, month = (day.year + 1, 1) if day.month == 12 else (day.year, day.month + 1)
    return datetime.date(year, month, min(day.day, calendar.monthrange(year, month)[1]))


class Session(desktop.Desktop):
    """An Xvfb server and the program on it."""

    def __init__(self, program):
        super().__init__()
        self.program = program
        self.velorin = None
        self.output = None
        self.offers = []

    def start_x(self):
        self.start_xvfb((1024, 768))

    def start_velorin(self, today):
        check(os.access(self.program, os.X_OK), f"no program at {self.program}")
        if self.output is None:
            self.output = open(os.path.join(self.scratch, "output"), "w+")
        self.velorin = self.start([self.program], env=self.program_env("xcb", today), stdout=self.output,
                                  stderr=subprocess.STDOUT)

    def visible_window(self, name_pattern):
        """The id of the program's visible window whose name matches, waiting for it."""
        out = self.x("xdotool", "search", "--sync", "--all", "--onlyvisible", "--pid", str(self.velorin.pid),
                     "--name", name_pattern, timeout=30)
        return out.split()[0]

    def visible_windows(self):
        result = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.velorin.pid),
                                 "--name", ""],
                                env=self.env, capture_output=True, text=True, timeout=20)
        return result.stdout.split()

    def title(self, window):
        out = self.x("xprop", "-id", window, "_NET_WM_NAME")
        match = re.search(r'= "(.*)"$', out.strip())
        check(match, f"no title on window {window}: {out!r}")
        return match.group(1)

    def geometry(self, window):
        out = self.x("xdotool", "getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.split())
        return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))

    def focus(self, window):
        self.x("xdotool", "windowfocus", "--sync", window)

    def key(self, *keys):
        self.x("xdotool", "key", "--clearmodifiers", *keys)

    def type(self, text):
        self.x("xdotool", "type", "--delay", "30", text)

    def click(self, x, y, button=1):
        # From a pixel beside it: a move --sync to where the pointer already is can
        # wait for a motion that never comes (the middle click after the context menu).
        self.x("xdotool", "mousemove", str(x + 1), str(y), "mousemove", "--sync", str(x), str(y),
               "click", str(button))

    def offer(self, selection, text):
        """Offers `text` as the X selection `selection` ("clipboard" or "primary")."""
        offer = subprocess.Popen(["xclip", "-quiet", "-selection", selection], env=self.env, text=True,
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.offers.append(offer)
        offer.stdin.write(text)
        offer.stdin.close()
        wait_for(f"xclip to offer {text!r}", lambda: self.selection(selection) == text, timeout=20)

    def selection(self, selection):
        """The text the X selection `selection` holds now; None when nobody offers one."""
        result = subprocess.run(["xclip", "-o", "-selection", selection], env=self.env,
                                capture_output=True, text=True, timeout=20)
        return result.stdout if result.returncode == 0 else None

    def stop(self):
        for offer in self.offers:
            if offer.poll() is None:
                offer.kill()
                offer.wait()
        self.offers = []
        super().stop()


def wait_for_title(session, window, expected):
    try:
        wait_for(f"the title {expected!r}", lambda: session.title(window) == expected, timeout=20)
    except Failure:
        raise Failure(f"title is {session.title(window)!r}, expected {expected!r}")


def read_ini(session):
    path = os.path.join(session.config, "Velorin.ini")
    check(os.path.exists(path), "Velorin.ini was not written")
    with open(path, encoding="latin-1") as ini:
        return ini.read().splitlines()


def open_year_dialog(session, main):
    """F2 on the main window: the change-year dialog, with the focus in it."""
    session.focus(main)
    session.key("F2")
    dialog = session.visible_window(r"^Change year\.\.\.$")
    session.focus(dialog)
    return dialog


def close_error_box(session, main):
    """OK on the error box: it and the dialog under it close."""
    error_box = session.visible_window("^Velorin$")
    session.focus(error_box)
    session.key("Return")
    wait_for("the error box and the dialog to close", lambda: session.visible_windows() == [main], timeout=20)


def quit_with_f10(session, window):
    session.focus(window)
    session.key("F10")
    try:
        status = session.velorin.wait(timeout=30)
    except subprocess.TimeoutExpired:
        raise Failure("F10 did not end the program")
    check(status == 0, f"exit status {status}")


def run(session, today):
    session.start_velorin(today)
    today = desktop.today_or_fixed(today)

    # Opens on today, centred, at the default outer size (no window manager: no frame).
    main = session.visible_window(".")
    wait_for_title(session, main, long_date(today))
    x, y, width, height = session.geometry(main)
    check((width, height) == DEFAULT_OUTER_SIZE, f"window is {width} x {height}")
    check(abs(x - (1024 - width) // 2) <= 1 and abs(y - (768 - height) // 2) <= 1,
          f"window at {x}, {y} is not centred")

    # " Month" by the pointer: the day is kept or cut to the shorter month.
    centre_x, centre_y = MONTH_FORWARD_CENTRE
    session.click(x + centre_x, y + height - BOTTOM_PANEL_HEIGHT + centre_y)
    shown = month_forward(today)
    wait_for_title(session, main, long_date(shown))

    # F2: the year dialog. A year that is no number is reported and changes nothing.
    open_year_dialog(session, main)
    session.key("BackSpace", "BackSpace", "BackSpace", "BackSpace")
    session.type("12 ")
    session.key("Return")
    close_error_box(session, main)
    check(session.title(main) == long_date(shown), "a rejected year changed the date")

    open_year_dialog(session, main)
    session.key("BackSpace", "BackSpace", "BackSpace", "BackSpace")
    session.type("1992")
    session.key("Return")
    shown = shown.replace(year=1992)
    wait_for_title(session, main, long_date(shown))

    shown = run_paste_cases(session, main, shown)

    # F10 quits; the close request writes the window size and the logo flag.
    quit_with_f10(session, main)
    lines = read_ini(session)
    for line in ("[Opciones]", "Logotipo=1", f"AnchoVentana={width}", f"AltoVentana={height}"):
        check(line in lines, f"Velorin.ini lacks {line!r}: {lines}")


# Text pasted into the year box: by each way in, what is offered, what the box then
# holds, and the year Enter goes to (None: the error box, and no change).
PASTE_CASES = (
    ("Ctrl+V over the year", "clipboard", "AB12xyz", "ab12", None),
    ("Shift+Insert over the year", "clipboard", "19845", "1984", 1984),
    ("the context menu's Paste over the year", "clipboard", "1815 Waterloo", "1815", 1815),
    ("the middle button into the emptied box", "primary", "1776XYZ", "1776", 1776),
)


def paste(session, dialog, way):
    x, y, _, _ = session.geometry(dialog)
    box_x, box_y = x + YEAR_BOX_CENTRE[0], y + YEAR_BOX_CENTRE[1]
    if way.startswith("the middle button"):
        session.key("BackSpace", "BackSpace", "BackSpace", "BackSpace")
        session.click(box_x, box_y, button=2)
        return
    session.key("ctrl+a")
    if way.startswith("Ctrl+V"):
        session.key("ctrl+v")
    elif way.startswith("Shift+Insert"):
        session.key("shift+Insert")
    else:
        session.click(box_x, box_y, button=3)
        wait_for("the context menu", lambda: len(session.visible_windows()) == 3, timeout=20)
        session.key("p")  # "&Paste"


def run_paste_cases(session, main, shown):
    """Each way of pasting into the year box keeps to four characters, in lower case."""
    for way, selection, offered, held, year in PASTE_CASES:
        session.offer(selection, offered)
        dialog = open_year_dialog(session, main)
        paste(session, dialog, way)
        # The box's text, read back through the clipboard.
        session.key("ctrl+a", "ctrl+c")
        try:
            wait_for(f"{held!r} in the box", lambda: session.selection("clipboard") == held, timeout=10)
        except Failure:
            raise Failure(f"{way}: the box holds {session.selection('clipboard')!r}, expected {held!r}")
        session.key("Return")
        if year is None:
            close_error_box(session, main)
            check(session.title(main) == long_date(shown), f"{way}: a rejected year changed the date")
        else:
            shown = shown.replace(year=year)
            wait_for_title(session, main, long_date(shown))
    return shown


def run_with_saved_size(session):
    """A size in Velorin.ini is the window's size at the next start, and is written back."""
    with open(os.path.join(session.config, "Velorin.ini"), "w", encoding="latin-1") as ini:
        ini.write("[Opciones]\nAnchoVentana=530\nAltoVentana=420\n")
    session.start_velorin(None)
    main = session.visible_window(".")
    x, y, width, height = session.geometry(main)
    check((width, height) == (530, 420), f"window with a saved size of 530 x 420 is {width} x {height}")
    quit_with_f10(session, main)
    lines = read_ini(session)
    check("AnchoVentana=530" in lines and "AltoVentana=420" in lines, f"size not written back: {lines}")


def run_without_display(session):
    """No display, or one that does not answer: one clear line and status 1, no abort."""
    for extra in ({}, {"DISPLAY": ":987"}, {"QT_QPA_PLATFORM": "xcb"}):
        done = subprocess.run([session.program], env={**session.env, **extra}, capture_output=True, text=True,
                              timeout=30, check=False)
        lines = done.stderr.splitlines()
        check(done.returncode == 1 and len(lines) == 1 and lines[0].startswith("velorin: no display"),
              f"with {extra or 'no display'}: status {done.returncode}, said {done.stderr!r}")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    desktop.require("Xvfb", "xdotool", "xprop", "xclip")
    session = Session(os.path.abspath(sys.argv[1]))
    try:
        run_without_display(session)
        session.start_x()
        run(session, FAKE_TODAY)
        run_with_saved_size(session)
    except (Failure, subprocess.TimeoutExpired) as error:
        return desktop.report_failure(error, session.output)
    finally:
        if session.output:
            session.output.close()
        session.stop()
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
