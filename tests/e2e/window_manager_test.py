#!/usr/bin/env python3
"""The main window and its dialogs under window managers that come, go and scale,
on screens small and large, measured from the X server in device pixels.

    window_manager_test.py VELORIN [--only PART]...

Parts (all by default):

small-screen  A saved size of 600 x 450 on a 640 x 480 screen at QT_SCALE_FACTOR
              1.75: the window is fitted to the screen for that run, the close
              keeps 600 x 450 in the file, and the next run on a 1280 x 1024 screen
              under Openbox opens at 600 x 450.
resize        Under Openbox: after "Resize window" (Ctrl+V) the first size asked of
              the window manager is taken; the window can be made lower than the
              bottom panel (its client then scrolls: the scroll bar shows); the close
              saves the size the user made.
dialog-fit    The colour and font dialogs on a 720 x 540 screen at QT_SCALE_FACTOR
              1.75 under Openbox lie within the screen, their contents laid out for
              the size they have there.
screen-edge   The window and the colour and font dialogs on an 800 x 600 screen at
              QT_SCALE_FACTOR 1.75 under Openbox: not a device pixel off the screen.
bottom-row    QT_SCALE_FACTOR 3 on 1280 x 1024 and 1.75 on 640 x 480 under Openbox:
              in the window fitted to the screen, Year forward is reached by the
              arrow keys, shows its arrow whole, and a click on it and Space press it.
scale         Openbox at QT_SCALE_FACTOR 2: the window's outer size is the design's
              482 x 399 in device pixels (964 x 798), centred on the screen.
mixed-scale   Two RandR monitors at QT_SCREEN_SCALE_FACTORS "1;2" under Openbox: moved
              to the monitor at 2 and back, the window's outer size is the design's
              in logical pixels on each (964 x 798, then 482 x 399 device pixels), its
              size hints agree with the client, and the close saves 482 x 399.
replace       Openbox replaced by another (openbox --replace), and Openbox started
              after the program: once the new frame is known the outer size is
              482 x 399 again and the size hints agree with the client.
windowclose   The window destroyed by another client (xdotool windowclose): the
              program saves as at a close and ends.

Exits 77 (skipped) when Xvfb, openbox, xdotool, xprop, xwininfo, xrandr or ImageMagick is missing.
"""

import argparse
import os
import re
import signal
import subprocess
import sys
import time

import desktop
from desktop import Failure, check

DESIGN = (482, 399)


class Run:
    """One run of the program on a desktop, read through the X tools."""

    def __init__(self, session, program, scale=None, screen_scales=None):
        self.session = session
        extra = {"QT_SCALE_FACTOR": str(scale)} if scale else {}
        if screen_scales:
            extra["QT_SCREEN_SCALE_FACTORS"] = screen_scales
        self.log = open(os.path.join(session.scratch, "program.log"), "a+")
        self.process = session.start([program], env=session.program_env("xcb", **extra),
                                     stdout=self.log, stderr=subprocess.STDOUT)
        self.window = self.find()

    def find(self, name=None):
        """The mapped window of the program (the one titled `name`)."""
        def probe():
            argv = ["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.process.pid)]
            if name:
                argv += ["--name", "^" + re.escape(name) + "$"]
            done = subprocess.run(argv, env=self.session.env, capture_output=True, text=True)
            return done.stdout.split()[0] if done.stdout.split() else None
        return desktop.wait_for(f"the window {name or ''}", probe, timeout=20, process=self.process)

    def client(self, window=None):
        """Client rectangle (x, y, width, height) in device pixels."""
        info = self.session.x("xwininfo", "-id", window or self.window)
        value = lambda label: int(re.search(label + r":\s+(-?\d+)", info).group(1))
        return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"))

    def extents(self, window=None):
        """_NET_FRAME_EXTENTS as (left, right, top, bottom); None while unset."""
        found = re.findall(r"\d+", self.session.x("xprop", "-id", window or self.window, "_NET_FRAME_EXTENTS")
                           .partition("=")[2])
        return tuple(map(int, found)) if len(found) == 4 else None

    def mapped(self, window):
        """False too once the window is gone."""
        try:
            return "IsViewable" in self.session.x("xwininfo", "-id", window)
        except Failure:
            return False

    def outer(self, window=None):
        client, frame = self.client(window), self.extents(window)
        if frame is None:
            return None
        left, right, top, bottom = frame
        return (client[0] - left, client[1] - top, client[2] + left + right, client[3] + top + bottom)

    def hints(self, window=None):
        """The size hints' minimum and maximum (width, height), None where not set."""
        text = self.session.x("xprop", "-id", window or self.window, "WM_NORMAL_HINTS")
        size = lambda kind: tuple(map(int, m.groups())) if (m := re.search(
            kind + r" size: (\d+) by (\d+)", text)) else None
        return size("minimum"), size("maximum")

    def settled(self, read, quiet=0.5, timeout=15):
        """`read()` once it has kept one value, not None, for `quiet` seconds."""
        last, since, end = None, time.monotonic(), time.monotonic() + timeout
        while True:
            now = read()
            if now != last:
                last, since = now, time.monotonic()
            elif now is not None and time.monotonic() - since >= quiet:
                return now
            check(time.monotonic() < end, f"never settled, last {last}")
            check(self.process.poll() is None, f"the program ended with status {self.process.returncode}")
            time.sleep(0.05)

    def key(self, *keys, window=None):
        self.session.x("xdotool", "windowactivate", "--sync", window or self.window)
        self.session.x("xdotool", "key", "--clearmodifiers", *keys)

    def end(self):
        """SIGTERM, as a session's end; the exit status."""
        self.process.send_signal(signal.SIGTERM)
        return self.wait()

    def wait(self, timeout=20):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return "still running"


def saved_size(session):
    path = os.path.join(session.config, "Velorin.ini")
    if not os.path.exists(path):
        return None
    text = open(path, encoding="latin-1").read()
    number = lambda key: int(m.group(1)) if (m := re.search(key + r"=(-?\d+)", text)) else None
    return number("AnchoVentana"), number("AltoVentana")


def save_size(session, size):
    with open(os.path.join(session.config, "Velorin.ini"), "w", encoding="latin-1") as ini:
        ini.write(f"[Opciones]\nAnchoVentana={size[0]}\nAltoVentana={size[1]}\n")


def scaled(size, scale):
    return tuple(round(side * scale) for side in size)


def small_screen(program, faults):
    user = (600, 450)
    with desktop.Desktop() as small:
        small.start_xvfb((640, 480))
        save_size(small, user)
        run = Run(small, program, scale=1.75)
        client = run.settled(run.client)
        # No window manager: the window is all there is, fitted to 640 x 480 (Qt's
        # logical screen, rounded up, may be a device pixel or so larger).
        if client[2] > 640 + 2 or client[3] > 480 + 2:
            faults.append(f"small-screen: the window {client[2:]} is larger than the screen 640 x 480")
        status = run.end()
        if status != 0 or saved_size(small) != user:
            faults.append(f"small-screen: the close saved {saved_size(small)} (status {status}), not the user's {user}")
        config = open(os.path.join(small.config, "Velorin.ini"), encoding="latin-1").read()
    with desktop.Desktop() as big:
        big.start_xvfb((1280, 1024))
        big.start_openbox()
        with open(os.path.join(big.config, "Velorin.ini"), "w", encoding="latin-1") as ini:
            ini.write(config)
        run = Run(big, program)
        outer = run.settled(run.outer)
        if outer[2:] != user:
            faults.append(f"small-screen: the next run on 1280 x 1024 opens at {outer[2:]}, not {user}")
        run.end()


def resize(program, faults):
    with desktop.Desktop() as session:
        session.start_xvfb((1280, 1024))
        session.start_openbox()
        run = Run(session, program)
        run.settled(run.outer)
        run.key("ctrl+v")
        desktop.wait_for("the resizable border's size hints", lambda: run.hints()[1] is None, timeout=20)
        before = run.settled(run.client)
        wanted = (before[2] + 2, 300)
        session.x("xdotool", "windowsize", run.window, *map(str, wanted))
        got = run.settled(run.client)
        if got[2:] != wanted:
            faults.append(f"resize: the first resize after Ctrl+V asked {wanted} of {before[2:]}, got {got[2:]}")
        # Lower than the menu bar and the bottom panel together.
        low = (wanted[0], 40)
        session.x("xdotool", "windowsize", run.window, *map(str, low))
        got = run.settled(run.client)
        minimum = run.hints()[0]
        if got[2:] != low:
            faults.append(f"resize: made {low} the window is {got[2:]} (size hints' minimum {minimum})")
        outer = run.outer()
        status = run.end()
        if saved_size(session) != outer[2:]:
            faults.append(f"resize: the close saved {saved_size(session)}, not the size the user made, {outer[2:]}"
                          f" (status {status})")


def under_openbox(session, program, screen, **options):
    """The program started on a `screen` of its own under Openbox."""
    session.start_xvfb(screen)
    session.start_openbox()
    return Run(session, program, **options)


def off_screen(outer, screen, slack=0):
    return (outer[0] < -slack or outer[1] < -slack or outer[0] + outer[2] > screen[0] + slack
            or outer[1] + outer[3] > screen[1] + slack)


def dialogs_within(run, part, screen, slack, faults):
    """The colour and font dialogs, opened in turn, lie within `screen` (give or take
    `slack` device pixels), their contents laid out for the size they have there."""
    for title, keys, close in (("Color", "ctrl+c", "Escape"), ("Font", "F3", "Escape")):
        run.key(keys)
        dialog = run.find(title)
        outer = run.settled(lambda: run.outer(dialog))
        if off_screen(outer, screen, slack):
            faults.append(f"{part}: the {title} dialog at {outer} runs off the {screen[0]} x {screen[1]} screen")
        # Its contents are laid out for the size it has: the size hints' minimum
        # is not more than that (Openbox would bring a larger window within the
        # screen with its contents cut off, the buttons among them).
        client, hints = run.client(dialog), run.hints(dialog)[0]
        if hints and (hints[0] > client[2] + 1 or hints[1] > client[3] + 1):
            faults.append(f"{part}: the {title} dialog is {client[2:]} on screen, laid out for at least {hints}")
        run.key(close, window=dialog)
        desktop.wait_for(f"the {title} dialog to close", lambda: not run.mapped(dialog), timeout=20)


def dialog_fit(program, faults):
    # 411 x 308 logical pixels: less than the font dialog needs here.
    screen = (720, 540)
    with desktop.Desktop() as session:
        run = under_openbox(session, program, screen, scale=1.75)
        run.settled(run.outer)
        # At a ratio of 1.75 a one-pixel frame side is a fraction of a logical
        # pixel: the place comes within two device pixels of the asked one.
        dialogs_within(run, "dialog-fit", screen, 2, faults)
        run.end()


def screen_edge(program, faults):
    # 457.14 x 342.86 logical pixels, which Qt rounds up: a window made as large
    # as that would be a device pixel larger than the screen.
    screen = (800, 600)
    with desktop.Desktop() as session:
        run = under_openbox(session, program, screen, scale=1.75)
        outer = run.settled(run.outer)
        if off_screen(outer, screen):
            faults.append(f"screen-edge: the window at {outer} runs off the {screen[0]} x {screen[1]} screen")
        dialogs_within(run, "screen-edge", screen, 0, faults)
        run.end()


# The year buttons' arrows: green fill, lime light.
ARROW_GREENS = {(0, 128, 0), (0, 255, 0)}


def year_in_title(run):
    title = run.session.x("xdotool", "getwindowname", run.window)
    found = re.findall(r"\d{4}", title)
    check(len(found) == 1, f"no year in the title {title!r}")
    return int(found[0])


def bottom_row(program, faults):
    for screen, ratio in (((1280, 1024), 3), ((640, 480), 1.75)):
        part = f"bottom-row at {ratio} on {screen[0]} x {screen[1]}"
        with desktop.Desktop() as session:
            run = under_openbox(session, program, screen, scale=ratio)
            run.settled(run.outer)
            year = year_in_title(run)
            # Year back has the focus at the start; the arrow keys go along the row.
            run.key("Right", "Right", "Right")
            time.sleep(0.5)
            path = os.path.join(session.scratch, "bottom-row.png")
            session.x("import", "-window", run.window, path)
            picture = desktop.Picture(path)
            # The bottom panel, and a scroll bar below it where there is one.
            top = picture.height - round(80 * ratio)
            greens = [(x, y) for y in range(top, picture.height) for x in range(picture.width)
                      if picture.at(x, y) in ARROW_GREENS]
            check(greens, f"{part}: no year arrow on screen")
            # Year forward's arrow is the rightmost; a button cut off at the
            # window's edge shows part of it or none.
            right = [(x, y) for x, y in greens if x > max(x for x, _ in greens) - round(20 * ratio)]
            if len(right) < 30 * ratio * ratio:
                faults.append(f"{part}: Year forward's arrow shows {len(right)} green pixels, cut off")
                run.end()
                continue
            centre = (sum(x for x, _ in right) // len(right), sum(y for _, y in right) // len(right))
            session.x("xdotool", "mousemove", "--sync", "--window", run.window, *map(str, centre), "click", "1")
            desktop.wait_for(f"{part}: a click on Year forward", lambda: year_in_title(run) == year + 1,
                             timeout=10, process=run.process)
            run.key("space")
            desktop.wait_for(f"{part}: Year forward pressed from the keyboard",
                             lambda: year_in_title(run) == year + 2, timeout=10, process=run.process)
            run.end()


def scale(program, faults):
    screen = (1280, 1024)
    with desktop.Desktop() as session:
        run = under_openbox(session, program, screen, scale=2)
        outer = run.settled(run.outer)
        frame = run.extents()
        expected = scaled(DESIGN, 2)
        # The client's device size is even at a ratio of 2: where the frame adds an
        # odd number of device pixels, the nearest outer size is one off.
        slack = ((frame[0] + frame[1]) % 2, (frame[2] + frame[3]) % 2)
        if any(abs(got - want) > off for got, want, off in zip(outer[2:], expected, slack)):
            faults.append(f"scale: outer {outer[2:]} device pixels, not {expected}")
        centre = ((screen[0] - outer[2]) // 2, (screen[1] - outer[3]) // 2)
        if any(abs(got - want) > 1 for got, want in zip(outer[:2], centre)):
            faults.append(f"scale: outer at {outer[:2]}, not centred at {centre}")
        status = run.end()
        if saved_size(session) != DESIGN:
            faults.append(f"scale: saved {saved_size(session)}, not {DESIGN} (status {status})")


def mixed_scale(program, faults):
    with desktop.Desktop() as session:
        session.start_xvfb((2560, 1024))
        # Two monitors side by side on the one screen, as RandR tells them.
        session.x("xrandr", "--setmonitor", "left", "1280/338x1024/270+0+0", "none")
        session.x("xrandr", "--setmonitor", "right", "1280/338x1024/270+1280+0", "none")
        session.start_openbox()
        run = Run(session, program, screen_scales="1;2")
        start = run.settled(run.outer)
        if start[2:] != DESIGN:
            faults.append(f"mixed-scale: outer {start[2:]} on the monitor at 1, not {DESIGN}")
        for place, ratio in (((1500, 100), 2), ((100, 100), 1)):
            session.x("xdotool", "windowmove", run.window, *map(str, place))
            expected = scaled(DESIGN, ratio)
            try:
                desktop.wait_for(f"mixed-scale: the outer size {expected} at {ratio}",
                                 lambda: all(abs(got - want) <= ratio - 1 for got, want in
                                             zip((run.outer() or (0, 0, 0, 0))[2:], expected)),
                                 timeout=10, process=run.process)
            except desktop.Failure:
                pass  # reported below with what it is
            outer = run.settled(run.outer)
            # At 2 an odd frame leaves the outer size a device pixel off the design's.
            if any(abs(got - want) > ratio - 1 for got, want in zip(outer[2:], expected)):
                faults.append(f"mixed-scale: outer {outer[2:]} on the monitor at {ratio}, not {expected}")
            client = run.client()
            if run.hints() != (tuple(client[2:]), tuple(client[2:])):
                faults.append(f"mixed-scale: size hints {run.hints()} for a client of {client[2:]} at {ratio}")
        status = run.end()
        if saved_size(session) != DESIGN:
            faults.append(f"mixed-scale: saved {saved_size(session)}, not {DESIGN} (status {status})")


def consistent(run, what, faults):
    """The outer size becomes the design's and stays so, and the size hints hold the
    client's size. A window manager that has just started may answer the window's
    requests late, or hold them until something else happens, so the design's size
    has a few seconds to come; nothing but the program acts meanwhile."""
    try:
        desktop.wait_for(f"{what}: the outer size {DESIGN}", lambda: (run.outer() or ())[2:] == DESIGN,
                         timeout=10, process=run.process)
    except desktop.Failure:
        pass  # reported below with what it is
    outer = run.settled(run.outer, quiet=1.0)
    client = run.client()
    minimum, maximum = run.hints()
    if outer[2:] != DESIGN:
        faults.append(f"{what}: outer {outer[2:]}, not {DESIGN} (client {client[2:]})")
    if minimum != client[2:] or maximum != client[2:]:
        faults.append(f"{what}: size hints {minimum} to {maximum} for a client of {client[2:]}")


def wm_check(session):
    return session.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK")


def replace(program, faults):
    with desktop.Desktop() as session:
        session.start_xvfb((1280, 1024))
        session.start_openbox()
        run = Run(session, program)
        run.settled(run.outer)
        first = wm_check(session)
        session.launch_openbox("--replace", log="openbox-replace.log")
        desktop.wait_for("the new Openbox", lambda: wm_check(session) != first and "window id" in wm_check(session),
                         timeout=20)
        consistent(run, "replace", faults)
        run.end()
    with desktop.Desktop() as session:
        session.start_xvfb((1280, 1024))
        run = Run(session, program)
        run.settled(run.client)
        session.launch_openbox()
        desktop.wait_for("Openbox to frame the window", run.extents, timeout=20)
        consistent(run, "openbox started after", faults)
        run.end()


def windowclose(program, faults):
    with desktop.Desktop() as session:
        session.start_xvfb((1280, 1024))
        session.start_openbox()
        run = Run(session, program)
        run.settled(run.outer)
        session.x("xdotool", "windowclose", run.window)
        status = run.wait()
        if status != 0:
            faults.append(f"windowclose: the program, its window destroyed, ended with {status}")
        if saved_size(session) != DESIGN:
            faults.append(f"windowclose: saved {saved_size(session)}, not {DESIGN}")


PARTS = {"small-screen": small_screen, "resize": resize, "dialog-fit": dialog_fit,
         "screen-edge": screen_edge, "bottom-row": bottom_row, "scale": scale, "mixed-scale": mixed_scale,
         "replace": replace, "windowclose": windowclose}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("velorin")
    parser.add_argument("--only", action="append", choices=list(PARTS))
    args = parser.parse_args()
    desktop.require("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "xrandr", "import", "convert", "identify")
    program = os.path.abspath(args.velorin)
    faults = []
    for name in args.only or PARTS:
        try:
            PARTS[name](program, faults)
        except (Failure, subprocess.SubprocessError) as error:
            faults.append(f"{name}: {error}")
        print(f"{name}: done", flush=True)
    return desktop.report(faults)


if __name__ == "__main__":
    sys.exit(main())
