#!/usr/bin/env python3
"""The real program heard through Orca, the screen reader a blind user runs.

    orca_test.py VELORIN [--transcript FILE]

The tests' own desktop (desktop.py): Xvfb, a private D-Bus session with the
accessibility bus, speech-dispatcher with its dummy output module (ALSA's null
device for sound), Orca with its own settings folder and a debug log, and the
program, today fixed at Monday 10 August 2026 through libfaketime, in the C
locale. Keys go in as real X input (xdotool); what Orca says is read from the
`SPEECH OUTPUT` lines of its log.

August 2026 starts on a Saturday and fills six week rows:

        Sun Mon Tue Wed Thu Fri Sat
                                  1
          2   3   4   5   6   7   8
          9 [10] 11  12  13  14  15
         16  17  18  19  20  21  22
         23  24  25  26  27  28  29
         30  31

Heard, step by step (a date spoken is a long date, "Monday, 10 August 2026"):
- Tab from the "Next year" button into the grid: the month on show and the
  selected date, and no other date (not the whole week).
- Down, PgDn, Up: the new date alone.
- Shift+Tab twice to "Next month", Space: the new date (31 August gives
  30 September), the focus still on the button: a second Space says 30 October.

Then every task by keyboard alone, each step asserting what Orca says (and, where
a fault would show, what it must not say):
- the menus, opened by their access keys (Alt+A, Alt+H): each item with its
  shortcut spoken as one ("Color... Ctrl+C", "Quit F10", "Change year... F2"),
  the disabled "Age Letter" reached and said to be grayed;
- change year: F2 reads the whole year ("2026.", not "202."); a digit typed into
  the full box is refused and the year stays; an empty box and OK: the error
  box's message; F2, the year typed over the selection, OK: the new date; F2 and
  Cancel: the date unchanged;
- the font dialog: the whole face read; a face and a size typed, with no word of
  the lists taking the focus; the style list's Bold; the colour box's colour, and
  a new colour told as it is chosen; Apply told as the grid's new font; OK;
- the colour dialog: the swatches radio buttons; a colour chosen and kept; on the
  next opening its swatch is said selected; Cancel;
- Ctrl+O and Ctrl+V told both ways (the logo hidden and shown, the window
  resizable and fixed);
- About: the name, version, caption and date all read as it opens; Escape leaves
  it open, OK closes it;
- a colour saved where Velorin.ini cannot be written: the "Unable to write" box;
- F10 quits.

--transcript FILE writes every step's speech to FILE, for the record.
Exits 77 (skipped) when this machine lacks Orca, speech-dispatcher or what an
AT-SPI session needs, or the accessibility bus does not come up.
"""

import datetime
import glob
import os
import re
import shutil
import subprocess
import sys
import time

import desktop
from desktop import Failure, check, long_date, skip, wait_for

DUMMY_MODULES = glob.glob("/usr/lib/*/speech-dispatcher-modules/sd_dummy") + \
    glob.glob("/usr/lib/speech-dispatcher-modules/sd_dummy")
TODAY = datetime.date(2026, 8, 10)

# Any long date, as Qt's C locale writes it.
LONG_DATE = re.compile(r"\b(?:%s), \d{1,2} (?:%s) \d{1,4}\b" % ("|".join(desktop.WEEKDAYS),
                                                                  "|".join(desktop.MONTHS)))
# "SPEECH OUTPUT: 'text'", then an optional voice and the voice's settings in
# braces, or (for text spoken as it changes) a list of them in brackets.
SPEECH_LINE = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\w+)? ?(?:\{.*\}|\[\{.*\}\])?$", re.DOTALL)

# Orca's own settings: its debug log written line by line, so that the test
# reads each utterance as soon as Orca has spoken it.
ORCA_CUSTOMIZATIONS = """\
import orca.debug
if orca.debug.debugFile is not None:
    orca.debug.debugFile.reconfigure(line_buffering=True)
"""
SPEECHD_CONFIG = """\
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
AudioOutputMethod "alsa"
"""
# No sound card under test: ALSA writes into nothing.
ASOUNDRC = """\
pcm.!default { type null }
ctl.!default { type hw card 0 }
"""


class Speech:
    """What Orca has said so far, read from its debug log."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.partial = ""
        self.pending = None
        self.lines = []

    def poll(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as log:
                log.seek(self.offset)
                data = log.read()
                self.offset = log.tell()
        except FileNotFoundError:
            return
        data = self.partial + data
        complete, _, self.partial = data.rpartition("\n")
        for line in complete.split("\n") if complete else []:
            # An utterance of several lines (a message box's two-line text) ends
            # on a later line of the log.
            if self.pending is not None:
                self.pending.append(line)
                line = "\n".join(self.pending)
            match = SPEECH_LINE.search(line)
            if match:
                self.lines.append(match.group(1))
                self.pending = None
            elif self.pending is None and "SPEECH OUTPUT: '" in line:
                self.pending = [line]
            elif self.pending is not None and len(self.pending) > 20:
                self.pending = None

    def mark(self):
        self.poll()
        return len(self.lines)

    def since(self, mark):
        self.poll()
        return self.lines[mark:]

    def wait_said(self, mark, text, timeout=15.0):
        """Waits until `text` is in an utterance after `mark`, then until Orca has
        been quiet for a moment; returns everything said after `mark`."""
        wait_for(f"Orca to say {text!r} (said: {self.since(mark)})",
                 lambda: any(text in line for line in self.since(mark)), timeout)
        return self.settle(mark)

    def settle(self, mark, quiet=0.6, timeout=5.0):
        deadline = time.monotonic() + timeout
        count, last_change = len(self.since(mark)), time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.05)
            now = len(self.since(mark))
            if now != count:
                count, last_change = now, time.monotonic()
            elif time.monotonic() - last_change >= quiet:
                break
        return self.since(mark)


def other_orcas():
    """Whether an Orca of this user runs, as Orca itself asks before it starts."""
    return subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], stdout=subprocess.DEVNULL).returncode == 0


class Session:
    """The desktop (desktop.py) with the accessibility bus, speech, Orca and the program."""

    def __init__(self, program, desk):
        self.program = program
        self.desk = desk
        self.output = open(os.path.join(desk.scratch, "output"), "w+")
        self.speechd = None
        self.orca = None
        self.velorin = None
        self.speech = Speech(os.path.join(desk.scratch, "orca-debug.log"))

    def start_speech(self):
        """speech-dispatcher in the foreground, on the socket Orca looks for, speaking
        through its dummy module, with ALSA's null device for sound."""
        with open(os.path.join(self.desk.home, ".asoundrc"), "w") as asoundrc:
            asoundrc.write(ASOUNDRC)
        config = os.path.join(self.desk.config, "speech-dispatcher")
        os.makedirs(os.path.join(config, "modules"), exist_ok=True)
        with open(os.path.join(config, "speechd.conf"), "w") as conf:
            conf.write(SPEECHD_CONFIG)
        self.speechd = self.desk.start(
            ["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", config,
             "--log-dir", self.desk.scratch, "--communication-method", "unix_socket", "--socket-path", "default"],
            stdout=self.output, stderr=subprocess.STDOUT)
        socket = os.path.join(self.desk.env["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
        wait_for("speech-dispatcher's socket", lambda: os.path.exists(socket) or self.speechd.poll() is not None, 20)
        check(self.speechd.poll() is None, "speech-dispatcher ended")

    def start_orca(self):
        prefs = os.path.join(self.desk.home, "orca")
        os.makedirs(prefs, exist_ok=True)
        with open(os.path.join(prefs, "orca-customizations.py"), "w") as custom:
            custom.write(ORCA_CUSTOMIZATIONS)
        # Orca will not start while another Orca of this user runs, anywhere on the
        # machine (another test run's, say): it waits its turn, up to two minutes.
        deadline = time.monotonic() + 120
        while True:
            mark = self.speech.mark()
            self.orca = self.desk.start(["orca", "--user-prefs", prefs, "--debug-file", self.speech.path],
                                        stdout=self.output, stderr=subprocess.STDOUT)
            wait_for("Orca to start speaking",
                     lambda: self.orca.poll() is not None or self.speech.since(mark), 60)
            if self.orca.poll() is None:
                return
            check(other_orcas() and time.monotonic() < deadline, "Orca ended at start")
            wait_for("the other Orca to end", lambda: not other_orcas(), max(1, deadline - time.monotonic()))

    def start_velorin(self):
        env = self.desk.program_env(platform="xcb", today=TODAY)
        self.velorin = self.desk.start([self.program], env=env, stdout=self.output, stderr=subprocess.STDOUT)

    def stop(self):
        # Each with what it started (Orca's helpers, speech-dispatcher's modules); the
        # accessibility bus goes with the desktop.
        for process in (self.velorin, self.orca, self.speechd):
            desktop.end(process)

    def x(self, *args):
        return self.desk.x(*args, timeout=30)

    def key(self, key):
        self.x("xdotool", "key", "--clearmodifiers", key)


def dates_in(lines):
    return [date for line in lines for date in LONG_DATE.findall(line)]


def run(session, record, failures):
    session.start_speech()
    session.start_orca()
    mark = session.speech.mark()
    session.start_velorin()
    window = session.x("xdotool", "search", "--sync", "--onlyvisible", "--pid", str(session.velorin.pid),
                       "--name", "August").split()[0]
    session.x("xdotool", "windowfocus", "--sync", window)
    said = session.speech.wait_said(mark, "Previous year")
    record("the window gains the focus", said)

    def step(name, keys, expected, extra=None):
        mark = session.speech.mark()
        for key in keys:
            session.key(key)
        try:
            said = session.speech.wait_said(mark, expected)
        except Failure as error:
            said = session.speech.since(mark)
            failures.append(str(error))
        record(name, said)
        # Every step is heard out, so that one report says all that went wrong.
        dates = dates_in(said)
        if not (dates and set(dates) == {expected}):
            failures.append(f"{name}: Orca spoke the dates {dates}, not {expected!r} alone: {said}")
        if extra and not any(extra in line for line in said):
            failures.append(f"{name}: Orca did not say {extra!r}: {said}")

    # Tab through the four buttons into the grid: the month on show, then the date.
    mark = session.speech.mark()
    for key in ("Tab", "Tab", "Tab"):
        session.key(key)
    record("Tab to the Next year button", session.speech.wait_said(mark, "Next year"))
    step("Tab into the grid", ["Tab"], long_date(TODAY), extra="August 2026")
    step("Down", ["Down"], long_date(datetime.date(2026, 8, 17)))
    step("Page Down", ["Next"], long_date(datetime.date(2026, 8, 31)))
    step("Up", ["Up"], long_date(datetime.date(2026, 8, 24)))
    step("Page Down again", ["Next"], long_date(datetime.date(2026, 8, 31)))

    mark = session.speech.mark()
    session.key("shift+Tab")
    session.speech.wait_said(mark, "Next year")
    mark = session.speech.mark()
    session.key("shift+Tab")
    record("Shift+Tab to the Next month button", session.speech.wait_said(mark, "Next month"))
    step("Space on Next month", ["space"], long_date(datetime.date(2026, 9, 30)))
    # The focus stayed on the button: Space again moves again.
    step("Space on Next month again", ["space"], long_date(datetime.date(2026, 10, 30)))

    walk_every_task(session, record, failures)


def walk_every_task(session, record, failures):
    """Every command and dialog by keyboard, from the main window with the focus on
    the "Next month" button and 30 October 2026 on show."""

    def hear(name, keys, said=(), unsaid=(), settle=0.6):
        """Presses `keys`; Orca must say each of `said` (in one utterance or across
        them) and none of `unsaid`. Returns what it said."""
        mark = session.speech.mark()
        for key in keys:
            session.key(key)
        heard = []
        try:
            for text in said:
                wait_for(f"Orca to say {text!r}",
                         lambda text=text: text in " | ".join(session.speech.since(mark)), 15.0)
            heard = session.speech.settle(mark, quiet=settle)
        except Failure as error:
            heard = session.speech.since(mark)
            failures.append(f"{name}: {error}")
        record(name, heard)
        joined = " | ".join(heard)
        for text in said:
            if text not in joined:
                failures.append(f"{name}: Orca did not say {text!r}: {heard}")
        for text in unsaid:
            if text in joined:
                failures.append(f"{name}: Orca said {text!r}: {heard}")
        return heard

    october = long_date(datetime.date(2026, 10, 30))

    # The menus, item by item: each item with its shortcut, spoken as one.
    hear("Alt+A: the Almanac menu", ["alt+a"], said=["Color...", "Ctrl+C"])
    hear("Down to Quit", ["Down"], said=["Quit", "F10"])
    hear("Right to the Options menu", ["Right"], said=["Change year...", "F2"])
    hear("Down to Change font", ["Down"], said=["Change font...", "F3"])
    hear("Down to the disabled Age Letter", ["Down"], said=["Age Letter", "grayed"])
    hear("Down to Hide Logo", ["Down"], said=["Hide Logo", "Ctrl+O"])
    hear("Down to Resize window", ["Down"], said=["Resize window", "Ctrl+V"])
    hear("Right to the Help menu", ["Right"], said=["About..."])
    hear("Escape: the menu closes, the bar keeps the keys", ["Escape"], said=["Help"])
    hear("Escape: the bar lets them go", ["Escape"])

    # Change year: the whole year is read; a digit typed into the full box changes nothing.
    heard = hear("F2: the change-year dialog", ["F2"], said=["Change year...", "Go to year"])
    # The box's value alone, as Orca speaks it: "2026.", not "202.".
    if "2026." not in heard:
        failures.append(f"F2: the year is not read whole: {heard}")
    hear("a fifth digit typed into the full box", ["5"])
    hear("OK with the box as it was", ["Return"], said=[october], unsaid=["20265"])
    hear("F2 again", ["F2"], said=["Go to year"])
    hear("the box emptied", ["ctrl+a", "BackSpace"])
    hear("OK with an empty box: the error box", ["Return"], said=["is not a valid integer value"])
    hear("OK on the error box", ["Return"], said=[october])
    hear("F2 once more", ["F2"], said=["Go to year"])
    hear("a year typed over the selection", ["ctrl+a", "1", "9", "9", "9"], said=["9"])
    hear("OK: the new year", ["Return"], said=[long_date(datetime.date(1999, 10, 30))])
    hear("F2 for Cancel", ["F2"], said=["Go to year", "1999"])
    hear("Tab to Cancel", ["Tab"], said=["Cancel"])
    hear("Space on Cancel: the date unchanged", ["space"], said=[long_date(datetime.date(1999, 10, 30))])
    late_october = long_date(datetime.date(1999, 10, 30))

    # The font dialog: the boxes read whole, the lists follow in silence.
    hear("F3: the font dialog", ["F3"], said=["Font dialog", "Font: text", "Error"])
    hear("a face typed", ["ctrl+a", "P", "0", "5", "2"], said=["2"], unsaid=["Fonts", "List with"])
    hear("Alt+S: the size box", ["alt+s"], said=["Size"])
    hear("a size typed", ["ctrl+a", "1", "8"], said=["8"], unsaid=["Sizes", "List with"])
    hear("Alt+Y: the style list", ["alt+y"], said=["Font style"])
    hear("Down twice: Bold", ["Down", "Down"], said=["Bold"])
    hear("Alt+C: the colour box", ["alt+c"], said=["Color", "Black"])
    hear("Down: the next colour told", ["Down"], said=["Maroon"])
    hear("Alt+A: Apply told", ["alt+a"], said=["Font applied: P052, 18 points, bold, Maroon"])
    hear("Alt+F and Enter: OK", ["alt+f", "Return"], said=[late_october])

    # The colour dialog: the chosen colour's swatch is selected.
    hear("Ctrl+C: the colour dialog", ["ctrl+c"], said=["Color dialog", "Basic color 1", "radio button"])
    hear("Right, Space: the second colour chosen", ["Right", "space"], said=["Basic color 2"])
    hear("Enter: OK", ["Return"], said=[late_october])
    hear("Ctrl+C: the colour dialog on the chosen colour", ["ctrl+c"],
         said=["Basic color 2", "radio button", "selected"], unsaid=["not selected"])
    hear("Escape: Cancel", ["Escape"], said=[late_october])

    # The toggles, told both ways.
    hear("Ctrl+O: the logo hidden", ["ctrl+o"], said=["Logo hidden"])
    hear("Ctrl+O: the logo shown", ["ctrl+o"], said=["Logo shown"])
    hear("Ctrl+V: the window resizable", ["ctrl+v"], said=["Window can be resized"])
    hear("Ctrl+V: the window fixed", ["ctrl+v"], said=["Window size fixed"])

    # About: every text as it opens; Escape leaves it open.
    hear("Alt+H: the Help menu", ["alt+h"], said=["About..."])
    hear("Enter: the About box", ["Return"],
         said=["About... dialog", "Velorin, Version 1.0", "Actual Date: " + long_date(TODAY)])
    hear("Escape: the About box stays", ["Escape"], unsaid=[late_october])
    hear("Enter: OK closes it", ["Return"], said=[late_october])

    # A save that fails: the settings file cannot be written, a folder stands in its way.
    settings = os.path.join(session.desk.config, "Velorin.ini")
    if os.path.isfile(settings):
        os.replace(settings, settings + ".kept")
    os.mkdir(settings)
    hear("Ctrl+C: the colour dialog again", ["ctrl+c"], said=["Color"])
    hear("Enter: OK, and the save fails", ["Return"], said=["Unable to write to Velorin.ini"])
    hear("Enter: the error box closes", ["Return"])
    os.rmdir(settings)
    if os.path.exists(settings + ".kept"):
        os.replace(settings + ".kept", settings)

    # F10 quits. With no window manager here to give the focus back after the error
    # box, the window takes it as at the start.
    window = session.x("xdotool", "search", "--onlyvisible", "--pid", str(session.velorin.pid),
                       "--name", "1999").split()[0]
    session.x("xdotool", "windowfocus", "--sync", window)
    mark = session.speech.mark()
    session.key("F10")
    try:
        status = session.velorin.wait(timeout=30)
    except subprocess.TimeoutExpired:
        failures.append("F10 did not end the program")
        return
    record("F10: quit", session.speech.since(mark))
    if status != 0:
        failures.append(f"F10: exit status {status}")


def listen(program, transcript):
    desktop.require("orca", "speech-dispatcher", "Xvfb", "xdotool")
    desktop.require_accessibility_bus()
    if not DUMMY_MODULES:
        skip("speech-dispatcher's dummy module is not installed")
    if not desktop.FAKETIME_LIBRARY:
        skip("libfaketime is not installed")
    check(os.access(program, os.X_OK), f"no program at {program}")

    steps, failures = [], []

    def record(name, said):
        steps.append((name, said))

    with desktop.Desktop() as desk:
        desk.start_xvfb((1024, 768))
        session = Session(program, desk)
        try:
            desk.start_dbus()
            desk.start_accessibility_bus()
            run(session, record, failures)
            check(not failures, "\n".join(failures))
        except (Failure, subprocess.TimeoutExpired) as error:
            session.stop()
            status = desktop.report_failure(error, session.output, last=4000)
        else:
            status = 0
        finally:
            session.stop()
            if transcript:
                with open(transcript, "w") as out:
                    for name, said in steps:
                        out.write(f"{name}:\n" + "".join(f"    {line!r}\n" for line in said))
                if os.path.exists(session.speech.path):
                    shutil.copy(session.speech.path, transcript + ".orca-debug.log")
    print("PASS" if status == 0 else "FAILED")
    return status


def main():
    args = sys.argv[1:]
    transcript = None
    if len(args) == 3 and args[1] == "--transcript":
        transcript = os.path.abspath(args[2])
    elif len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        return listen(os.path.abspath(args[0]), transcript)
    except Failure as error:
        print(f"FAIL: {error}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
