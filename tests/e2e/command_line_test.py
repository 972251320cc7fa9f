#!/usr/bin/env python3
"""The real program's command line, with and without a display.

    command_line_test.py VELORIN

Each case runs the program with its arguments and checks the status, what it wrote
on standard output and standard error, and, on an Xvfb server of its own, whether
it connected to the display at all: the server's audit log (-audit 2) counts the
clients. --help, -h, --version and refused arguments never connect; Qt's own
options (-qwindowtitle, -reverse) are refused rather than obeyed; the session
manager's -session ID opens the window as a plain start does. A platform plugin
that does not exist reaches standard error in Qt's words, not as "no display".
Exits 77 (skipped) when Xvfb or xdotool is missing.
"""

import os
import re
import subprocess
import sys
import time

import desktop
from desktop import Failure, check

HELP_START = "Usage: velorin [--help | --version]\n"
REFUSED = "velorin: unknown argument '{}'\nTry 'velorin --help'.\n"
NO_DISPLAY = "velorin: no display to open a window on"

# (name, arguments, status, stdout, stderr); stdout HELP means the usage text, and
# stderr may be a regular expression (re.fullmatch) when it starts with "re:".
CASES = [
    ("help", ["--help"], 0, "HELP", ""),
    ("h", ["-h"], 0, "HELP", ""),
    ("version", ["--version"], 0, "velorin 1.0\n", ""),
    ("help, then version", ["--help", "--version"], 0, "HELP", ""),
    ("version, then help", ["--version", "-h"], 0, "velorin 1.0\n", ""),
    ("version, given twice", ["--version", "--version"], 0, "velorin 1.0\n", ""),
    ("version after a session", ["-session", "1a2b3c", "--version"], 0, "velorin 1.0\n", ""),
    ("unknown option", ["--bogus"], 2, "", REFUSED.format("--bogus")),
    # An unknown argument is refused wherever it stands, --help or --version or not.
    ("unknown after help", ["--help", "--bogus"], 2, "", REFUSED.format("--bogus")),
    ("unknown after version", ["--version", "--bogus"], 2, "", REFUSED.format("--bogus")),
    ("unknown after -h", ["-h", "-z"], 2, "", REFUSED.format("-z")),
    ("unknown before version", ["-z", "--version"], 2, "", REFUSED.format("-z")),
    ("unknown between help and version", ["--help", "x", "--version"], 2, "", REFUSED.format("x")),
    ("the first unknown is named", ["--version", "-a", "-b"], 2, "", REFUSED.format("-a")),
    ("unknown after a session", ["-session", "1a2b3c", "--bogus"], 2, "", REFUSED.format("--bogus")),
    ("a second session", ["-session", "a", "-session", "b"], 2, "", REFUSED.format("-session")),
    ("version, then a session with no id", ["--version", "-session"], 2, "", REFUSED.format("-session")),
    ("an empty argument", [""], 2, "", REFUSED.format("")),
    ("a lone double dash", ["--", "--version"], 2, "", REFUSED.format("--")),
    ("a file name", ["notes.txt"], 2, "", REFUSED.format("notes.txt")),
    ("Qt's window title", ["-qwindowtitle", "Hello"], 2, "", REFUSED.format("-qwindowtitle")),
    ("Qt's mirroring", ["-reverse"], 2, "", REFUSED.format("-reverse")),
    ("Qt's style", ["-style=fusion"], 2, "", REFUSED.format("-style=fusion")),
    ("session with no id", ["-session"], 2, "", REFUSED.format("-session")),
]


def run_case(program, env, case):
    name, arguments, status, stdout, stderr = case
    done = subprocess.run([program, *arguments], env=env, capture_output=True, text=True,
                          timeout=30, check=False)
    where = f"{name} ({' '.join(arguments)})"
    check(done.returncode == status, f"{where}: status {done.returncode}, stderr {done.stderr!r}")
    if stdout == "HELP":
        check(done.stdout.startswith(HELP_START), f"{where}: stdout {done.stdout!r}")
        check("Velorin.ini" in done.stdout and "--version" in done.stdout,
              f"{where}: the usage names neither the settings nor the options: {done.stdout!r}")
        check(os.path.join(env["XDG_CONFIG_HOME"], "Velorin.ini") in done.stdout,
              f"{where}: the usage does not say where this user's settings live: {done.stdout!r}")
    else:
        check(done.stdout == stdout, f"{where}: stdout {done.stdout!r}")
    check(done.stderr == stderr, f"{where}: stderr {done.stderr!r}, not {stderr!r}")


def connections(session):
    """How many clients have connected to the session's X server (its audit log)."""
    with open(os.path.join(session.scratch, "xvfb.log")) as log:
        return len(re.findall(r"client \d+ connected", log.read()))


def without_display(program, session):
    env = session.env
    for case in CASES:
        run_case(program, env, case)
    done = subprocess.run([program], env=env, capture_output=True, text=True, timeout=30, check=False)
    check(done.returncode == 1 and done.stderr.startswith(NO_DISPLAY),
          f"plain start without a display: status {done.returncode}, stderr {done.stderr!r}")


def with_display(program, session):
    session.start_xvfb((1024, 768), "-audit", "2")
    env = session.program_env("xcb")
    for case in CASES:
        before = connections(session)
        run_case(program, env, case)
        time.sleep(0.2)
        check(connections(session) == before, f"{case[0]}: the program connected to the display")
    session_start(program, env)
    missing_plugin(program, env)


def session_start(program, env):
    """-session ID, as a session manager restarts the program: the window opens with
    the date as its title, not whatever else followed."""
    velorin = subprocess.Popen([program, "-session", "1a2b3c"], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
    try:
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(velorin.pid),
                                "--name", r"^[A-Z][a-z]+day, [0-9]+ [A-Z][a-z]+ [0-9]{4}$"],
                               env=env, capture_output=True, text=True, timeout=30, check=False)
        check(found.returncode == 0 and found.stdout.split(),
              f"-session: no window titled with a date: {found.stderr!r}")
    except subprocess.TimeoutExpired:
        raise Failure("-session: no window titled with a date within 30 s")
    finally:
        velorin.terminate()
        velorin.wait(timeout=30)
    check(velorin.returncode == 0, f"-session: ended with status {velorin.returncode}: {velorin.stderr.read()!r}")


def missing_plugin(program, env):
    """A platform that does not exist, with a display running: Qt's own reason."""
    done = subprocess.run([program], env={**env, "QT_QPA_PLATFORM": "nosuch"}, capture_output=True,
                          text=True, timeout=30, check=False)
    check(done.returncode != 0, "QT_QPA_PLATFORM=nosuch: status 0")
    check('Could not find the Qt platform plugin "nosuch"' in done.stderr,
          f"QT_QPA_PLATFORM=nosuch: Qt's reason is missing: {done.stderr!r}")
    check(NO_DISPLAY not in done.stderr, f"QT_QPA_PLATFORM=nosuch: taken for no display: {done.stderr!r}")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    desktop.require("Xvfb", "xdotool")
    program = os.path.abspath(sys.argv[1])
    with desktop.Desktop() as session:
        try:
            without_display(program, session)
            with_display(program, session)
        except (Failure, subprocess.TimeoutExpired) as error:
            print(f"FAIL: {error}", file=sys.stderr)
            return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
