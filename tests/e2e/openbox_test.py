#!/usr/bin/env python3
"""The real program under a real window manager (Openbox on Xvfb, 1280 x 1024),
measured from the X server with the window manager's frame included.

    openbox_test.py VELORIN [--starts N] [--delay US] [--slow-delay US] [--only PART]...

Parts (all by default):

starts   Openbox slowed, every socket write it makes delayed by --delay µs
         (300) through strace, as on a busy machine: --starts (20) starts with no
         settings file and as many with a saved size. Each is closed a second after
         its window is mapped, by SIGTERM or by the window manager's close in turn.
         Every one must have come up at the outer size asked for, centred, and
         saved that size.
slow     Openbox slowed far more (--slow-delay µs a write, 10000), so that it tells
         the frame long after the program has asked for the map: one start, which
         must come up and save as above, and the dialogs as below.
dialogs  Openbox at its own speed: the font, colour and change-year dialogs and the
         About box at their first and second showing, the user having dragged each
         elsewhere in between; and the window's icon name.

The numbers checked were worked out by hand for this screen and the tests' own
Openbox theme and title font (desktop.py, openbox/), whose frame is checked first.
Prints the count of right starts for each delay. Exits 77 (skipped) when Xvfb,
openbox, strace, xdotool, xprop or xmessage is missing.
"""

import argparse
import ctypes
import ctypes.util
import os
import re
import signal
import subprocess
import sys
import time

import desktop
from desktop import Failure, check

SCREEN = (1280, 1024)

# Openbox's frames in the tests' theme (openbox/, its title font fixed): left, right,
# top, bottom, as it reports them in _NET_FRAME_EXTENTS (a one-pixel border, the
# title bar; a window that can be resized also has the handle along the bottom).
FIXED_FRAME = (1, 1, 20, 1)
SIZEABLE_FRAME = (1, 1, 20, 5)

# The main window, outer rectangles (left, top, width, height) on the 1280 x 1024
# screen, centred on it: left = (1280 - width) / 2, top = (1024 - height) / 2, halves
# rounded down.
MAIN_DEFAULT = (399, 312, 482, 399)  # (1280-482)/2 = 399, (1024-399)/2 = 312.5
SAVED_SIZE = (600, 450)
MAIN_SAVED = (340, 287, 600, 450)  # (1280-600)/2 = 340, (1024-450)/2 = 287

# The dialogs' outer rectangles at their first showing, and their frames.
#   Change year (sizeable): outer 387 x 236 by design, its client what the frame
#     leaves, 385 x 211; centred: (1280-387)/2 = 446.5 -> 446, (1024-236)/2 = 394.
#   About (fixed): client 376 x 270, outer 378 x 291; centred: (1280-378)/2 = 451,
#     (1024-291)/2 = 366.5 -> 366.
#   Font (sizeable) and colour (fixed): centred across, a third of the way down the
#     whole screen. Their size comes from their layout; these are the sizes they
#     have here, clients 546 x 405 and 536 x 327.
#     Font: outer 548 x 430: (1280-548)/2 = 366, (1024-430)/3 = 198.
#     Colour: outer 538 x 348: (1280-538)/2 = 371, (1024-348)/3 = 225.3 -> 225.
DIALOGS = {
    "Font": ((366, 198, 548, 430), SIZEABLE_FRAME),
    "Color": ((371, 225, 538, 348), FIXED_FRAME),
    "Change year...": ((446, 394, 387, 236), SIZEABLE_FRAME),
    "About...": ((451, 366, 378, 291), FIXED_FRAME),
}
# Where the user drags each dialog by its title bar before its second showing.
DRAG = (-200, 120)


def deadline(seconds):
    end = time.monotonic() + seconds
    return lambda: time.monotonic() > end


class XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


class Xlib:
    """What the test reads from the X server, through libX11, fast enough to poll."""

    ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)

    def __init__(self, display):
        lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        ulong, ulong_p = ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)
        int_p, uint_p = ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_uint)
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XDefaultRootWindow.restype = ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XInternAtom.restype = ulong
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ulong, ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int, ulong,
            ulong_p, int_p, ulong_p, ulong_p, ctypes.POINTER(ctypes.c_void_p)]
        lib.XGetGeometry.argtypes = [ctypes.c_void_p, ulong, ulong_p, int_p, int_p, uint_p, uint_p,
                                     uint_p, uint_p]
        lib.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ulong, ulong, ctypes.c_int, ctypes.c_int,
                                              int_p, int_p, ulong_p]
        lib.XQueryTree.argtypes = [ctypes.c_void_p, ulong, ulong_p, ulong_p,
                                   ctypes.POINTER(ctypes.c_void_p), uint_p]
        lib.XFree.argtypes = [ctypes.c_void_p]
        lib.XSendEvent.argtypes = [ctypes.c_void_p, ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        lib.XFlush.argtypes = [ctypes.c_void_p]
        lib.XCreateSimpleWindow.restype = ulong
        lib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                            ctypes.c_uint, ctypes.c_uint, ulong, ulong]
        lib.XMapWindow.argtypes = [ctypes.c_void_p, ulong]
        lib.XDestroyWindow.argtypes = [ctypes.c_void_p, ulong]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        # A window that goes while it is read is no reason to end the test.
        self.handler = self.ERROR_HANDLER(lambda display, event: 0)
        lib.XSetErrorHandler(self.handler)
        self.lib = lib
        self.display = lib.XOpenDisplay(display.encode())
        check(self.display, f"cannot open display {display}")
        self.root = lib.XDefaultRootWindow(self.display)
        self.atoms = {}

    def close(self):
        self.lib.XCloseDisplay(self.display)

    def atom(self, name):
        if name not in self.atoms:
            self.atoms[name] = self.lib.XInternAtom(self.display, name.encode(), 0)
        return self.atoms[name]

    def property(self, window, name, kind):
        """A property's raw items: a list of numbers (format 32) or bytes; None when absent."""
        actual, form = ctypes.c_ulong(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = self.lib.XGetWindowProperty(
            self.display, window, self.atom(name), 0, 4096, 0, self.atom(kind), ctypes.byref(actual),
            ctypes.byref(form), ctypes.byref(count), ctypes.byref(after), ctypes.byref(data))
        if status != 0 or not data.value:
            return None
        try:
            if actual.value != self.atom(kind):
                return None
            if form.value == 32:  # handed over as C longs
                return list(ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[:count.value])
            return ctypes.string_at(data, count.value)
        finally:
            self.lib.XFree(data)

    def text(self, window, name):
        raw = self.property(window, name, "UTF8_STRING")
        return None if raw is None else raw.decode()

    def clients(self, pid):
        """The windows of process `pid` that the window manager manages."""
        managed = self.property(self.root, "_NET_CLIENT_LIST", "WINDOW") or []
        return [w for w in managed if (self.property(w, "_NET_WM_PID", "CARDINAL") or [None])[0] == pid]

    def mapped(self, window):
        return (self.property(window, "WM_STATE", "WM_STATE") or [0])[0] == 1  # NormalState

    def client_rect(self, window):
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not self.lib.XGetGeometry(self.display, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                                     ctypes.byref(width), ctypes.byref(height), ctypes.byref(border),
                                     ctypes.byref(depth)):
            return None
        child = ctypes.c_ulong()
        if not self.lib.XTranslateCoordinates(self.display, window, self.root, 0, 0, ctypes.byref(x),
                                              ctypes.byref(y), ctypes.byref(child)):
            return None
        return (x.value, y.value, width.value, height.value)

    def extents(self, window):
        """_NET_FRAME_EXTENTS as left, right, top, bottom; None until the window manager sets it."""
        extents = self.property(window, "_NET_FRAME_EXTENTS", "CARDINAL")
        return tuple(extents) if extents and len(extents) == 4 else None

    def outer(self, window):
        """The outer rectangle, frame included as the window manager reports it."""
        client, frame = self.client_rect(window), self.extents(window)
        if client is None or frame is None:
            return None
        left, right, top, bottom = frame
        x, y, width, height = client
        return (x - left, y - top, width + left + right, height + top + bottom)

    def frame_window_rect(self, window):
        """The rectangle of the window manager's own frame window around `window`."""
        while True:
            root, parent = ctypes.c_ulong(), ctypes.c_ulong()
            children, count = ctypes.c_void_p(), ctypes.c_uint()
            if not self.lib.XQueryTree(self.display, window, ctypes.byref(root), ctypes.byref(parent),
                                       ctypes.byref(children), ctypes.byref(count)):
                return None
            if children.value:
                self.lib.XFree(children)
            if parent.value == self.root:
                break
            window = parent.value
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        self.lib.XGetGeometry(self.display, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                              ctypes.byref(width), ctypes.byref(height), ctypes.byref(border), ctypes.byref(depth))
        return (x.value, y.value, width.value + 2 * border.value, height.value + 2 * border.value)

    def managed_window(self, timeout):
        """Maps a window of the test's own and waits for the window manager to take it;
        False if it does not within `timeout` seconds."""
        window = self.lib.XCreateSimpleWindow(self.display, self.root, 0, 0, 10, 10, 0, 0, 0)
        self.lib.XMapWindow(self.display, window)
        self.lib.XFlush(self.display)
        done = deadline(timeout)
        try:
            while window not in (self.property(self.root, "_NET_CLIENT_LIST", "WINDOW") or []):
                if done():
                    return False
                time.sleep(0.02)
            return True
        finally:
            self.lib.XDestroyWindow(self.display, window)
            self.lib.XFlush(self.display)

    def close_window(self, window):
        """What the close box does: WM_DELETE_WINDOW."""
        message = XClientMessage(type=33, send_event=1, display=self.display, window=window,
                                 message_type=self.atom("WM_PROTOCOLS"), format=32)
        message.data[0] = self.atom("WM_DELETE_WINDOW")
        self.lib.XSendEvent(self.display, window, 0, 0, ctypes.byref(message))
        self.lib.XFlush(self.display)


class Desktop(desktop.Desktop):
    """Xvfb, Openbox on it with the tests' theme, and Openbox's writes slowed at will."""

    def __init__(self):
        super().__init__()
        self.tracer = None
        self.x = None
        try:
            self.start_xvfb(SCREEN)
            self.openbox = self.start_openbox()
            self.x = Xlib(self.env["DISPLAY"])
        except BaseException:
            self.stop()
            raise

    def slow(self, microseconds):
        """Delays every socket write of Openbox (0: none)."""
        if self.tracer:
            self.tracer.terminate()  # detaches
            self.tracer.wait(timeout=30)
            self.tracer = None
        if microseconds:
            calls = "write,writev,sendmsg"
            self.tracer = subprocess.Popen(
                ["strace", "-o", "/dev/null", "-p", str(self.openbox.pid), "-e", f"trace={calls}",
                 "-e", f"inject={calls}:delay_exit={microseconds}"],
                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            line = self.tracer.stderr.readline()
            check("attached" in line, f"strace did not attach to openbox: {line.strip()}")

    def stop(self):
        if self.tracer:
            self.tracer.kill()
            self.tracer.wait()
            self.tracer = None
        if self.x:
            self.x.close()  # before the server goes, which Xlib would take for a fatal error
            self.x = None
        super().stop()


class Program:
    """One run of Velorin on the desktop, with its settings in the scratch folder."""

    def __init__(self, desktop, path):
        self.desktop = desktop
        self.path = path
        self.config = desktop.config
        self.ini = os.path.join(self.config, "Velorin.ini")
        self.process = None
        self.output = open(os.path.join(desktop.scratch, "output"), "w+")

    def start(self):
        env = self.desktop.program_env("xcb")
        self.output.seek(0)
        self.output.truncate()
        self.process = subprocess.Popen([self.path], env=env, stdout=self.output, stderr=subprocess.STDOUT)

    def window(self, title=None, timeout=30):
        """A mapped window of the program (the one titled `title`), waiting for it."""
        x, done = self.desktop.x, deadline(timeout)
        while True:
            for window in x.clients(self.process.pid):
                if x.mapped(window) and (title is None or x.text(window, "_NET_WM_NAME") == title):
                    return window
            check(self.process.poll() is None, f"the program ended with status {self.process.returncode}")
            check(not done(), f"no window {title or ''} came up")
            time.sleep(0.01)

    def settled(self, window, quiet=0.4, timeout=10):
        """The window's outer rectangle once it has stayed the same for `quiet` seconds."""
        x, done = self.desktop.x, deadline(timeout)
        last, since = None, time.monotonic()
        while True:
            now = x.outer(window)
            if now != last:
                last, since = now, time.monotonic()
            elif now is not None and time.monotonic() - since >= quiet:
                return now
            check(not done(), f"the window never settled (last at {last})")
            time.sleep(0.02)

    def end(self, how):
        if how == "signal":
            self.process.send_signal(signal.SIGTERM)
        else:
            for window in self.desktop.x.clients(self.process.pid):
                self.desktop.x.close_window(window)
        try:
            return self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return "no end"

    def saved_size(self):
        if not os.path.exists(self.ini):
            return None
        values = {}
        with open(self.ini, encoding="latin-1") as ini:
            for line in ini:
                key, _, value = line.strip().partition("=")
                values[key] = value
        return values.get("AnchoVentana"), values.get("AltoVentana")

    def log(self):
        self.output.seek(0)
        return self.output.read().strip()

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.output.close()


def one_start(program, saved, expected, how):
    """One start, closed a second after the map; returns what went wrong, and whether
    the window changed after it first appeared."""
    if os.path.exists(program.ini):
        os.remove(program.ini)
    if saved:
        with open(program.ini, "w", encoding="latin-1") as ini:
            ini.write(f"[Opciones]\nAnchoVentana={saved[0]}\nAltoVentana={saved[1]}\n")
    program.start()
    x = program.desktop.x
    try:
        window = program.window()
    except Failure as error:
        program.end("signal")
        return [str(error)], False
    mapped = time.monotonic()
    seen = []
    while time.monotonic() - mapped < 1.0:
        seen.append(x.outer(window))
        time.sleep(0.02)
    outer = x.outer(window)
    status = program.end(how)
    problems = []
    if outer != expected:
        problems.append(f"a second after the map the window is {outer}, not {expected}")
    saved_size = program.saved_size()
    if saved_size != (str(expected[2]), str(expected[3])):
        problems.append(f"saved {saved_size}, not {expected[2:]}")
    if status != 0:
        problems.append(f"exit status {status}")
    changed = any(rect != outer for rect in seen)
    return problems, changed


def starts(program, count, delay, cases):
    """`count` starts of each case with Openbox slowed by `delay` µs; returns the faults."""
    program.desktop.slow(delay)
    faults = []
    for name, saved, expected in cases:
        right = changed = 0
        for run in range(count):
            problems, moved = one_start(program, saved, expected, "signal" if run % 2 == 0 else "close box")
            changed += moved
            if problems:
                faults.append(f"{delay} us, {name}, start {run + 1}: " + "; ".join(problems))
            else:
                right += 1
        print(f"{delay} us a write, {name}: {right} of {count} starts right"
              f" ({changed} changed after they appeared)", flush=True)
    program.desktop.slow(0)
    return faults


def drag(desktop, outer, by):
    """Drags a window by its title bar, as the user does."""
    x, y = outer[0] + outer[2] // 2, outer[1] + FIXED_FRAME[2] // 2
    run = lambda *args: subprocess.run(["xdotool", *args], env=desktop.env, check=True, timeout=30)
    run("mousemove", "--sync", str(x), str(y))
    run("mousedown", "1")
    for step in range(1, 11):
        run("mousemove", "--sync", str(x + by[0] * step // 10), str(y + by[1] * step // 10))
    run("mouseup", "1")


def key(desktop, window, *keys):
    subprocess.run(["xdotool", "windowactivate", "--sync", str(window)], env=desktop.env, timeout=30)
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], env=desktop.env, check=True, timeout=30)


def dialogs(program):
    """Each dialog at its first and second showing; returns the faults."""
    desktop, x = program.desktop, program.desktop.x
    if os.path.exists(program.ini):
        os.remove(program.ini)
    program.start()
    main = program.window()
    check(x.extents(main) == FIXED_FRAME,
          f"Openbox's frame is {x.extents(main)}, not {FIXED_FRAME}: the numbers here are for the tests' theme")
    faults = []
    main_outer = program.settled(main)
    if main_outer != MAIN_DEFAULT:
        faults.append(f"the main window is at {main_outer}, not {MAIN_DEFAULT}")
    icon_name = x.text(main, "_NET_WM_ICON_NAME")
    if icon_name != "Velorin":
        faults.append(f"the icon name is {icon_name!r}")

    client = x.client_rect(main)
    logo = (client[0] + 215 + 20, client[1] + client[3] - 49 + 9 + 16)

    def open_dialog(title):
        if title == "About...":
            subprocess.run(["xdotool", "mousemove", "--sync", *map(str, logo), "click", "--repeat", "2",
                            "--delay", "60", "1"], env=desktop.env, check=True, timeout=30)
        else:
            key(desktop, main, {"Font": "F3", "Color": "ctrl+c", "Change year...": "F2"}[title])
        window = program.window(title)
        return window, program.settled(window)

    def close_dialog(title, window):
        key(desktop, window, "Return" if title == "About..." else "Escape")
        done = deadline(20)
        while window in x.clients(program.process.pid):
            check(not done(), f"the {title} dialog did not close")
            time.sleep(0.05)

    for title, (expected, frame) in DIALOGS.items():
        # The dialogs sized by their layout: every size the dialog's window takes
        # before the window manager frames it, read from the root's structure
        # events, is the one it shows at, or the one Qt made it at (the answer to the
        # question of its frame gave the window its minimum size, which it once kept
        # as it was mapped).
        watch = title in ("Font", "Color") and subprocess.Popen(
            ["xev", "-root", "-event", "substructure"], env=desktop.env, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, text=True)
        if watch:
            time.sleep(0.5)  # xev listening
        window, first = open_dialog(title)
        if watch:
            watch.terminate()
            seen = lambda kind, log: {tuple(map(int, size)) for size in re.findall(
                rf"{kind} event.*\n.*window {hex(window)}, \(-?\d+,-?\d+\), width (\d+), height (\d+)", log)}
            log = watch.communicate()[0]
            client = x.client_rect(window)[2:]
            # Qt makes the window at a size of its own, before the dialog has one.
            other = seen("ConfigureNotify", log) - seen("CreateNotify", log) - {client}
            if other:
                faults.append(f"{title}: before it was framed its window was also {sorted(other)}, not only {client}")
        wm_frame = x.frame_window_rect(window)
        if x.extents(window) != frame:
            faults.append(f"{title}: Openbox's frame is {x.extents(window)}, not {frame}")
        if first != expected:
            faults.append(f"{title}: first showing at {first}, not {expected}")
        if wm_frame != first:
            faults.append(f"{title}: Openbox reports {first} but its frame window is {wm_frame}")
        drag(desktop, first, DRAG)
        dragged = program.settled(window)
        check(dragged[:2] == (first[0] + DRAG[0], first[1] + DRAG[1]),
              f"{title}: dragging it from {first} left it at {dragged}")
        close_dialog(title, window)
        window, second = open_dialog(title)
        if second != dragged:
            faults.append(f"{title}: second showing at {second}, not where it was left, {dragged}")
        close_dialog(title, window)
        print(f"{title}: first at {first}, second at {second}", flush=True)
    status = program.end("close box")
    if status != 0:
        faults.append(f"exit status {status} after the dialogs")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("velorin")
    parser.add_argument("--starts", type=int, default=20)
    parser.add_argument("--delay", type=int, default=300)
    parser.add_argument("--slow-delay", type=int, default=10000)
    parser.add_argument("--only", action="append", choices=["starts", "slow", "dialogs"])
    args = parser.parse_args()
    parts = args.only or ["starts", "slow", "dialogs"]
    desktop.require("Xvfb", "openbox", "strace", "xdotool", "xprop", "xmessage", "xev")
    cases = [("no settings file", None, MAIN_DEFAULT), ("a saved size", SAVED_SIZE, MAIN_SAVED)]
    faults = []
    session = program = None
    try:
        session = Desktop()
        program = Program(session, os.path.abspath(args.velorin))
        if "dialogs" in parts:
            faults += dialogs(program)
        if "starts" in parts:
            faults += starts(program, args.starts, args.delay, cases)
        if "slow" in parts:
            faults += starts(program, 1, args.slow_delay, cases[:1])
            session.slow(args.slow_delay)
            faults += [f"{args.slow_delay} us, {fault}" for fault in dialogs(program)]
            session.slow(0)
    except (Failure, subprocess.SubprocessError) as error:
        faults.append(str(error))
        if program:
            faults.append("program output:\n" + program.log())
    finally:
        if program:
            program.stop()
        if session:
            session.stop()
    return desktop.report(faults)


if __name__ == "__main__":
    sys.exit(main())
