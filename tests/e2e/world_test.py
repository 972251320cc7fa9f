#!/usr/bin/env python3
"""The real program as users around the world meet it, on X servers of its own (Xvfb),
driven by real X input.

    world_test.py VELORIN [monitors|german|digits]...

monitors  Two RandR monitors side by side on one Xvfb screen (xrandr --setmonitor).
          F2, F3 and Ctrl+C open the change-year, font and colour dialogs on the main
          window's monitor, by their rules (centred; a third of the way down); once
          the main window has been moved to the other monitor, they open again by
          those rules on that one; a dialog moved on its monitor opens again where
          it was left.
german    de_DE.UTF-8 and the German keyboard layout: the year box's context menu
          is German, its Paste reached by its German access key ("Einf&ügen"); the
          dialog's caption stays "Change year...".
digits    fa_IR.UTF-8 with the Iranian keyboard layout (setxkbmap ir): the number
          row's Persian digits go into the year box, four at most, and move the grid
          to that year; so do the Arabic-Indic digits of the Arabic keyboard's
          number row (setxkbmap ara, variant digits).

The locales are compiled into the scratch folder (localedef, LOCPATH), so that the
machine needs none installed. Today is 31 August 2015 (libfaketime) where it is
installed. Exits 77 (skipped) when Xvfb, xdotool, xclip, xprop, xrandr, setxkbmap or
localedef is missing.
"""

import datetime
import os
import re
import subprocess
import sys

import desktop
import e2e_test
from desktop import Failure, check, wait_for
from e2e_test import open_year_dialog

TODAY = datetime.date(2015, 8, 31)
MONITOR = (1024, 768)
# The digits of the scripts the title may write the year in, as ASCII.
DIGITS = str.maketrans("٠١٢٣٤٥٦٧٨٩۰۱۲۳۴۵۶۷۸۹", "01234567890123456789")


class Session(e2e_test.Session):
    def start_velorin(self, today, locale=None):
        """The program, in `locale` (compiled here) when one is given."""
        check(os.access(self.program, os.X_OK), f"no program at {self.program}")
        if self.output is None:
            self.output = open(os.path.join(self.scratch, "output"), "w+")
        env = self.program_env("xcb", today)
        if locale:
            env.update(LANG=locale, LC_ALL=locale, LOCPATH=self.compile_locale(locale))
        self.velorin = self.start([self.program], env=env, stdout=self.output, stderr=subprocess.STDOUT)
        return self.visible_window(".")

    def compile_locale(self, locale):
        """The folder holding `locale` ("de_DE.UTF-8"), compiled from the locales
        package's sources."""
        folder = self._folder("locale")
        if not os.path.isdir(os.path.join(folder, locale)):
            name, charset = locale.split(".")
            done = subprocess.run(["localedef", "-i", name, "-f", charset, os.path.join(folder, locale)],
                                  capture_output=True, text=True, timeout=120)
            # localedef warns, and exits 1, for what glibc's own sources hold.
            check(os.path.isdir(os.path.join(folder, locale)), f"localedef {locale}: {done.stderr}")
        return folder

    def quit(self, main):
        e2e_test.quit_with_f10(self, main)

    def box_text(self):
        """The focused box's text, read back through the clipboard."""
        self.key("ctrl+a", "ctrl+c")
        return self.selection("clipboard")


def centre(geometry):
    x, y, width, height = geometry
    return x + width / 2, y + height / 2


def monitor_of(geometry):
    """0 for the left monitor, 1 for the right one, by the window's centre."""
    return int(centre(geometry)[0] // MONITOR[0])


def near(a, b, slack=2):
    return abs(a - b) <= slack


# The dialogs by their key, the pattern of their title and their rule.
DIALOGS = (
    ("F2", r"^Change year\.\.\.$", "centred"),
    ("F3", r"^Font$", "a third down"),
    ("ctrl+c", r"^Color$", "a third down"),
)


def open_dialog(session, main, key, title):
    session.focus(main)
    session.key(key)
    dialog = session.visible_window(title)
    session.focus(dialog)
    return dialog


def close_dialog(session, main, dialog):
    session.focus(dialog)
    session.key("Escape")
    wait_for("the dialog to close", lambda: session.visible_windows() == [main], timeout=20)


def check_placed(geometry, rule, monitor, what):
    """`geometry` lies on `monitor` (0 or 1) where `rule` puts it."""
    x, y, width, height = geometry
    left = monitor * MONITOR[0]
    if rule == "centred":
        expected = (left + (MONITOR[0] - width) // 2, (MONITOR[1] - height) // 2)
    else:
        expected = (left + (MONITOR[0] - width) // 2, (MONITOR[1] - height) // 3)
    check(near(x, expected[0]) and near(y, expected[1]),
          f"{what}: at {x}, {y} ({width} x {height}), expected {expected} on monitor {monitor}")


def monitors(session):
    """The dialogs follow the main window from monitor to monitor."""
    session.start_xvfb((2 * MONITOR[0], MONITOR[1]))
    width, height = MONITOR
    # The screen's one output goes to the left monitor, so that no monitor spans both.
    session.x("xrandr", "--setmonitor", "Left", f"{width}/270x{height}/203+0+0", "screen")
    session.x("xrandr", "--setmonitor", "Right", f"{width}/270x{height}/203+{width}+0", "none")
    listed = session.x("xrandr", "--listmonitors")
    check("Monitors: 2" in listed, f"two monitors wanted: {listed}")

    main = session.start_velorin(TODAY)
    check(monitor_of(session.geometry(main)) == 0, f"main window at {session.geometry(main)}")
    for key, title, rule in DIALOGS:
        dialog = open_dialog(session, main, key, title)
        check_placed(session.geometry(dialog), rule, 0, f"{key} at first")
        close_dialog(session, main, dialog)

    x, y, _, _ = session.geometry(main)
    session.x("xdotool", "windowmove", "--sync", main, str(x + width), str(y))
    wait_for("the main window on the right monitor", lambda: monitor_of(session.geometry(main)) == 1, timeout=20)
    for key, title, rule in DIALOGS:
        dialog = open_dialog(session, main, key, title)
        check_placed(session.geometry(dialog), rule, 1, f"{key} after the main window moved")
        close_dialog(session, main, dialog)

    # Moved by the user on the main window's monitor, a dialog opens where it was left.
    dialog = open_dialog(session, main, "F2", DIALOGS[0][1])
    session.x("xdotool", "windowmove", "--sync", dialog, str(width + 40), "30")
    wait_for("the dialog moved", lambda: session.geometry(dialog)[:2] == (width + 40, 30), timeout=20)
    close_dialog(session, main, dialog)
    dialog = open_dialog(session, main, "F2", DIALOGS[0][1])
    check(session.geometry(dialog)[:2] == (width + 40, 30),
          f"a dialog moved on its monitor opened again at {session.geometry(dialog)[:2]}")
    close_dialog(session, main, dialog)
    session.quit(main)


def german(session):
    """Qt's own texts in German: the year box's context menu, through the German
    keyboard layout, which has the menu's access key "ü"."""
    session.start_xvfb(MONITOR)
    # Set before the program starts: a key the layout lacks is mapped by xdotool for
    # the moment of the press, and Qt, reading the keymap when it hears of the change,
    # may find it gone already.
    session.x("setxkbmap", "-layout", "de")
    main = session.start_velorin(TODAY, "de_DE.UTF-8")
    session.offer("clipboard", "1492")
    dialog = open_year_dialog(session, main)
    x, y, _, _ = session.geometry(dialog)
    session.key("ctrl+a")
    session.click(x + e2e_test.YEAR_BOX_CENTRE[0], y + e2e_test.YEAR_BOX_CENTRE[1], button=3)
    wait_for("the context menu", lambda: len(session.visible_windows()) == 3, timeout=20)
    session.key("udiaeresis")  # "Einf&ügen"
    try:
        wait_for("the German Paste", lambda: len(session.visible_windows()) == 2, timeout=10)
    except Failure:
        session.key("Escape")
        raise Failure("the context menu has no German Paste (Einf&ügen): Qt's texts are not German")
    held = session.box_text()
    check(held == "1492", f"the box holds {held!r} after the German Paste")
    session.key("Return")
    wait_for("the year 1492 in the title", lambda: "1492" in session.title(main), timeout=20)
    session.quit(main)


# Years typed through a keyboard layout's number row: the layout (setxkbmap's
# arguments), the keys pressed (five: the box takes four) and the year. Every key
# pressed under a layout is one the layout has (F2, BackSpace, Return too).
LAYOUT_YEARS = (
    ("Persian", ("-layout", "ir"), ("Farsi_1", "Farsi_9", "Farsi_9", "Farsi_9", "Farsi_5"), "1999"),
    ("Arabic-Indic", ("-layout", "ara", "-variant", "digits"),
     ("Arabic_1", "Arabic_4", "Arabic_9", "Arabic_2", "Arabic_7"), "1492"),
)


def digits(session):
    """Persian digits from the Iranian layout's number row, Arabic-Indic ones from
    the Arabic layout's: four of the five keys go into the box, and Enter moves the
    grid to that year (a fifth digit would make it no year)."""
    session.start_xvfb(MONITOR)
    main = session.start_velorin(TODAY, "fa_IR.UTF-8")

    def year_in_title():
        return re.findall(r"\d{4}", session.title(main).translate(DIGITS))

    for name, layout, keys, year in LAYOUT_YEARS:
        session.x("setxkbmap", *layout)
        open_year_dialog(session, main)
        session.key("BackSpace", "BackSpace", "BackSpace", "BackSpace")
        session.key(*keys)
        session.key("Return")
        try:
            wait_for(f"the year {year} in the title", lambda: year_in_title() == [year], timeout=20)
        except Failure:
            raise Failure(f"title {session.title(main)!r} after the {name} keys {keys}; "
                          f"windows {session.visible_windows()}")
        check(session.visible_windows() == [main], "a window stayed open after the year was taken")
    session.quit(main)


PARTS = {"monitors": monitors, "german": german, "digits": digits}


def main():
    if len(sys.argv) < 2 or any(part not in PARTS for part in sys.argv[2:]):
        print(__doc__, file=sys.stderr)
        return 2
    desktop.require("Xvfb", "xdotool", "xprop", "xclip", "xrandr", "setxkbmap", "localedef")
    program = os.path.abspath(sys.argv[1])
    faults = []
    for name in sys.argv[2:] or PARTS:
        session = Session(program)
        try:
            PARTS[name](session)
        except (Failure, subprocess.TimeoutExpired) as error:
            output = ""
            if session.output:
                session.output.seek(0)
                output = session.output.read()[-3000:]
            faults.append(f"{name}: {error}\nprogram output:\n{output}")
        finally:
            if session.output:
                session.output.close()
            session.stop()
    return desktop.report(faults)


if __name__ == "__main__":
    sys.exit(main())
