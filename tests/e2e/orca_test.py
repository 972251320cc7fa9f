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
# "SPEECH OUTPUT: 'text'", then an optional voice and the voice's settings in braces.
SPEECH_LINE = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\w+)? ?(?:\{.*\})?$")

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
            match = SPEECH_LINE.search(line)
            if match:
                self.lines.append(match.group(1))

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
