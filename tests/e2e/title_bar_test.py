#!/usr/bin/env python3
"""The title bar's buttons, used as a user would, where Qt draws the title bar
itself (Wayland without server-side decorations), and the windows' icon on X11.

    title_bar_test.py VELORIN

Weston shows its screen as a window on an Xvfb, whose pointer and keyboard xdotool
drives; the program runs on Weston with Wayland's protocol logged (WAYLAND_DEBUG),
which tells where each window is (the pointer's entries into it), its size (the
window geometry it sets, title bar and borders included), its title and what it
asks of the compositor.

- The main window: maximise, then Month forward, Ctrl+O, Ctrl+V, a resize by the
  bottom-right corner, maximise again and the close box. The program runs until
  the close, ends with status 0, and Velorin.ini holds the size and logo of the
  close. A maximise leaves the window its own size.
- The change-year dialog and the About box: a maximise leaves each its size; a
  minimise closes it (Weston would hide it, with the main window it blocks dead to
  input), and the main window takes keys again; the program runs on and its close
  box ends it with status 0.
- On X11 the window's icon property holds 16, 32 and 48 pixel images, at pixel
  ratios 1 and 2.

Exits 77 (skipped) when a server, xdotool or Qt's Wayland platform is missing.
"""

import glob
import os
import re
import subprocess
import sys
import time

import desktop
from desktop import Failure, check

SCREEN = (1024, 768)
# Where Qt 6.4's title bar puts its buttons: 18-pixel squares centred 15 pixels
# down, their centres this far left of the window's right edge.
CLOSE_FROM_RIGHT = 17
MAXIMISE_FROM_RIGHT = 40
MINIMISE_FROM_RIGHT = 63
BUTTON_DOWN = 15
# Month forward, from the main window's top left (title bar included).
MONTH_FORWARD = (323, 372)


class Program:
    """The program on Weston, read through its protocol log."""

    def __init__(self, session, env):
        self.session = session
        self.log_path = os.path.join(session.scratch, f"velorin-{time.monotonic_ns()}.log")
        with open(self.log_path, "w") as log:
            self.process = session.start([session.program], env=env, stdout=log, stderr=subprocess.STDOUT)

    def text(self):
        with open(self.log_path, errors="replace") as log:
            return log.read()

    def alive(self, what):
        if self.process.poll() is not None:
            raise Failure(f"{what}: the program ended with status {self.process.returncode}:\n"
                          + "\n".join(line for line in self.text().splitlines()[-15:]))

    # A window: an xdg_surface made a toplevel (menus are popups).
    MADE = re.compile(r"get_xdg_surface\(new id (xdg_surface@\d+), (wl_surface@\d+)\)\n[^\n]*\1\.get_toplevel")

    def windows(self):
        """The xdg_surface and wl_surface of each window made, in order."""
        return self.MADE.findall(self.text())

    def since_made(self, index):
        """The log from the making of window `index` on (ids are reused)."""
        text = self.text()
        made = list(self.MADE.finditer(text))
        return text[made[index].start():] if len(made) > index else ""

    def size(self, index):
        """The window geometry window `index` last set: its outer size."""
        xdg = self.windows()[index][0]
        sizes = re.findall(re.escape(xdg) + r"\.set_window_geometry\(-?\d+, -?\d+, (\d+), (\d+)\)",
                           self.since_made(index))
        return (int(sizes[-1][0]), int(sizes[-1][1])) if sizes else None

    def title(self):
        titles = re.findall(r'set_title\("([^"]*)"\)', self.text())
        return titles[-1] if titles else None

    def wait_window(self, index):
        desktop.wait_for(f"window {index + 1} to be shown", lambda: len(self.windows()) > index and re.search(
            re.escape(self.windows()[index][0]) + r"\.ack_configure", self.since_made(index)), process=self.process)
        desktop.wait_for(f"window {index + 1}'s size", lambda: self.size(index), process=self.process)

    def locate(self, index):
        """Window `index`'s top left on the screen: the pointer is moved over the
        screen until the window is told that it entered it, and where."""
        surface = self.windows()[index][1]
        entered = re.compile(r"wl_pointer@\d+\.enter\(\d+, " + re.escape(surface) + r", ([-\d.]+), ([-\d.]+)\)")
        for attempt in range(3):
            for y in range(50, SCREEN[1], 70):
                for x in range(20, SCREEN[0], 90):
                    before = len(self.text())
                    self.session.x("xdotool", "mousemove", str(x), str(y))
                    deadline = time.monotonic() + 0.3 * (attempt + 1)
                    while time.monotonic() < deadline:
                        found = list(entered.finditer(self.text()[before:]))
                        if found:
                            return x - round(float(found[-1].group(1))), y - round(float(found[-1].group(2)))
                        time.sleep(0.03)
        raise Failure(f"window {index + 1} was never found under the pointer")

    def click(self, x, y):
        self.session.x("xdotool", "mousemove", str(x), str(y))
        time.sleep(0.2)
        self.session.x("xdotool", "click", "1")

    def title_button(self, index, origin, from_right):
        self.click(origin[0] + self.size(index)[0] - from_right, origin[1] + BUTTON_DOWN)

    def keys(self, *keys):
        for key in keys:
            self.session.x("xdotool", "key", key)
            time.sleep(0.3)

    def close(self, origin):
        """Clicks the main window's close box: the program ends, with status 0."""
        self.title_button(0, origin, CLOSE_FROM_RIGHT)
        try:
            status = self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("the close box did not end the program")
        check(status == 0, f"the close ended the program with status {status}")

    def settles_at(self, what, index, size, asks_before):
        """After a maximise: the request went out, the program runs on and the window
        is back at `size`."""
        desktop.wait_for(f"{what}: the maximise request", lambda: self.text().count("set_maximized()") > asks_before,
                         timeout=10, process=self.process)
        try:
            desktop.wait_for(f"{what}: the window back at {size[0]}x{size[1]}",
                             lambda: self.process.poll() is not None or self.size(index) == size, timeout=10)
        except Failure as error:
            raise Failure(f"{error}; it is at {self.size(index)}")
        time.sleep(1)
        self.alive(what)
        check(self.size(index) == size, f"{what}: the window is at {self.size(index)}, not {size}")


def ini_values(session):
    values = {}
    with open(os.path.join(session.config, "Velorin.ini"), encoding="latin-1") as ini:
        for line in ini:
            key, _, value = line.strip().partition("=")
            values[key] = value
    return values


def main_window(session, env):
    program = Program(session, env)
    program.wait_window(0)
    time.sleep(1)
    origin = program.locate(0)
    size = program.size(0)
    title = program.title()

    program.title_button(0, origin, MAXIMISE_FROM_RIGHT)
    program.settles_at("maximise", 0, size, 0)

    program.click(origin[0] + MONTH_FORWARD[0], origin[1] + MONTH_FORWARD[1])
    desktop.wait_for("Month forward to change the title", lambda: program.title() != title, timeout=10,
                     process=program.process)
    program.keys("ctrl+o", "ctrl+v")
    program.alive("Month forward, Ctrl+O and Ctrl+V")

    # The bottom-right corner, dragged 100 right and 30 down.
    corner = (origin[0] + size[0] - 2, origin[1] + size[1] - 2)
    session.x("xdotool", "mousemove", str(corner[0]), str(corner[1]))
    time.sleep(0.3)
    session.x("xdotool", "mousedown", "1")
    for _ in range(10):
        time.sleep(0.05)
        session.x("xdotool", "mousemove_relative", "--", "10", "3")
    time.sleep(0.3)
    session.x("xdotool", "mouseup", "1")
    desktop.wait_for("the resize", lambda: program.size(0) == (size[0] + 100, size[1] + 30), timeout=10,
                     process=program.process)
    resized = program.size(0)

    asks = program.text().count("set_maximized()")
    program.title_button(0, origin, MAXIMISE_FROM_RIGHT)
    program.settles_at("maximise after the resize", 0, resized, asks)

    program.close(origin)
    values = ini_values(session)
    saved = (values.get("AnchoVentana"), values.get("AltoVentana"), values.get("Logotipo"))
    check(saved == (str(resized[0]), str(resized[1]), "0"),
          f"Velorin.ini holds size {saved[0]}x{saved[1]} and logo {saved[2]}, not {resized[0]}x{resized[1]} and 0")


def dialogs(session, env):
    program = Program(session, env)
    program.wait_window(0)
    time.sleep(1)
    main_origin = program.locate(0)
    # The change-year dialog (F2), then the About box (Help, its first item).
    for index, name, keys in ((1, "the change-year dialog", ("F2",)),
                              (2, "the About box", ("alt+h", "Return"))):
        if index == 1:
            program.click(main_origin[0] + 100, main_origin[1] + 200)  # the keyboard's focus
        program.keys(*keys)
        program.wait_window(index)
        time.sleep(1)
        origin = program.locate(index)
        size = program.size(index)
        asks = program.text().count("set_maximized()")
        program.title_button(index, origin, MAXIMISE_FROM_RIGHT)
        program.settles_at(f"{name}: maximise", index, size, asks)
        # Minimise: Weston would hide the dialog and leave the main window it blocks
        # dead to input; the dialog closes instead, as by its close box.
        program.title_button(index, origin, MINIMISE_FROM_RIGHT)
        xdg = program.windows()[index][0]
        desktop.wait_for(f"{name} to close at its minimise", lambda: f"{xdg}.destroy()" in program.since_made(index),
                         timeout=10, process=program.process)
        program.alive(f"{name}: minimise")
        # The main window takes the keys again.
        if index == 1:
            title = program.title()
            program.click(main_origin[0] + 100, main_origin[1] + 200)
            program.keys("Right")
            desktop.wait_for("the main window to take a key after the dialog", lambda: program.title() != title,
                             timeout=10, process=program.process)
    program.close(main_origin)


def x11_icon(session, ratio):
    env = session.program_env("xcb", QT_SCALE_FACTOR=str(ratio))
    velorin = session.start([session.program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        def window():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(velorin.pid), "--name", "."],
                                   env=session.env, capture_output=True, text=True, timeout=20)
            return found.stdout.split()[:1]
        shown = desktop.wait_for("the window", window, process=velorin)
        icon = session.x("xprop", "-id", shown[0], "_NET_WM_ICON")
        sizes = [(int(w), int(h)) for w, h in re.findall(r"Icon \((\d+) x (\d+)\)", icon)]
        check(sorted(sizes) == [(16, 16), (32, 32), (48, 48)],
              f"at pixel ratio {ratio} the icon property holds {sizes}, not 16, 32 and 48 pixels")
    finally:
        desktop.end(velorin)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    desktop.require("Xvfb", "weston", "xdotool", "xprop")
    if not glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so"):
        desktop.skip("no Qt Wayland platform (qt6-wayland)")
    faults = []
    with desktop.Desktop() as session:
        session.program = os.path.abspath(sys.argv[1])
        try:
            session.start_xvfb(SCREEN)
            session.start_weston(SCREEN, on_x=True)
            env = session.program_env("wayland", WAYLAND_DEBUG="client")
            for name, case in (("main window", main_window), ("dialogs", dialogs)):
                try:
                    case(session, env)
                except (Failure, OSError, subprocess.TimeoutExpired) as error:
                    faults.append(f"{name}: {error}")
            for ratio in (1, 2):
                try:
                    x11_icon(session, ratio)
                except (Failure, OSError, subprocess.TimeoutExpired) as error:
                    faults.append(f"icon: {error}")
        except Failure as error:
            faults.append(str(error))
    return desktop.report(faults)


if __name__ == "__main__":
    sys.exit(main())
