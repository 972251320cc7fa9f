#!/usr/bin/env python3
"""The window's outer size, frame included, round-trips through the settings file
where a frame is drawn around the window.

    window_size_test.py VELORIN wayland|x11

On Wayland (a headless Weston of its own) Qt draws the frame itself once the window
is shown; on X11 (Xvfb) a reparenting window manager (Openbox) draws it, later still.
Velorin is started, closed by SIGTERM (as a session's end closes it) once its window
is on screen, and started again, three times over, first with no settings file and
then with a size from one. The size saved must be the size asked for every time,
with no growth from run to run. Exits 77 (skipped) when the display server, the
window manager or Qt's Wayland platform is missing.
"""

import glob
import os
import signal
import subprocess
import sys
import time

import desktop
from desktop import Failure


def framed(session, mode, velorin, errors):
    """On screen with its frame: the compositor's configure acknowledged (Wayland), or
    the window manager's frame extents set on the window (X11)."""
    if mode == "wayland":
        with open(errors, errors="replace") as log:
            return "ack_configure" in log.read()
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(velorin.pid), "--name", "."],
                           env=session.env, capture_output=True, text=True, timeout=20)
    for window in found.stdout.split()[:1]:
        extents = subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], env=session.env,
                                 capture_output=True, text=True, timeout=20)
        return "=" in extents.stdout
    return False


def last_lines(path, count=20):
    with open(path, errors="replace") as log:
        return "\n".join([line for line in log.read().splitlines() if not line.startswith("[")][-count:])


def run_once(session, mode, env):
    """Starts the program, waits for its window to be framed, lets it settle and ends
    it with SIGTERM."""
    errors = os.path.join(session.scratch, "err")
    with open(errors, "w") as err:
        velorin = session.start([session.program], env=env, stdout=subprocess.DEVNULL, stderr=err)
    try:
        desktop.wait_for("the window to be framed", lambda: framed(session, mode, velorin, errors), timeout=30,
                         process=velorin)
    except Failure as error:
        velorin.kill()
        velorin.wait()
        raise Failure(f"the window was never framed ({error}):\n{last_lines(errors)}")
    time.sleep(1)
    velorin.send_signal(signal.SIGTERM)
    status = velorin.wait(timeout=30)
    if status != 0:
        raise Failure(f"exit status {status}:\n{last_lines(errors)}")


def saved_size(session):
    values = {}
    with open(os.path.join(session.config, "Velorin.ini"), encoding="latin-1") as ini:
        for line in ini:
            key, _, value = line.strip().partition("=")
            values[key] = value
    return f"{values.get('AnchoVentana')}x{values.get('AltoVentana')}"


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in ("wayland", "x11"):
        print(__doc__, file=sys.stderr)
        return 2
    mode = sys.argv[2]
    if mode == "wayland":
        desktop.require("weston")
        if not glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so"):
            desktop.skip("no Qt Wayland platform (qt6-wayland)")
    else:
        desktop.require("Xvfb", "openbox", "xprop", "xdotool", "xmessage")
    faults = []
    with desktop.Desktop() as session:
        session.program = os.path.abspath(sys.argv[1])
        try:
            if mode == "wayland":
                session.start_weston((1024, 768))
                env = session.program_env("wayland", WAYLAND_DEBUG="client")
            else:
                session.start_xvfb((1024, 768))
                session.start_openbox()
                env = session.program_env("xcb")
            for case, asked, ini in (("no settings file", "482x399", None),
                                     ("a size from the file", "700x500",
                                      "[Opciones]\nAnchoVentana=700\nAltoVentana=500\n")):
                if ini:
                    with open(os.path.join(session.config, "Velorin.ini"), "w", encoding="latin-1") as out:
                        out.write(ini)
                for run in (1, 2, 3):
                    try:
                        run_once(session, mode, env)
                        size = saved_size(session)
                        if size != asked:
                            faults.append(f"{case}, run {run}: saved {size}, wanted {asked}")
                    except (Failure, OSError, subprocess.TimeoutExpired) as error:
                        faults.append(f"{case}, run {run}: {error}")
        except Failure as error:
            faults.append(str(error))
    return desktop.report(faults)


if __name__ == "__main__":
    sys.exit(main())
