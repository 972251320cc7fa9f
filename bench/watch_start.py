#!/usr/bin/env python3
"""Watches one program's start and close from the X server's side.

    watch_start.py [--end-at-paint] PROGRAM [ARGUMENT...]

Run on the display in DISPLAY, with the environment the program is to have. Starts
PROGRAM, notes when its first top-level window maps and when the server first
reports drawing in it (X DAMAGE), stops it there for a moment to read its private
dirty memory, lets it settle, asks it to close as a window manager's close box does
(WM_DELETE_WINDOW) and waits for it to end. Prints one line:

    map_us=<n> paint_us=<n> private_dirty_kib=<n> display_shared_kib=<n>
    close_exit_us=<n> peak_rss_kib=<n>

times in microseconds from just before the program's start (map, paint) and from
the close request to the program's end. A window with a background of its own
(GTK's) is filled by the server as it maps, and that fill is reported as drawing
too: for such a program the first paint is at the latest its own first drawing. The same measure for any X program: no
probe inside it. Exits 2 when the program never paints or never ends.

With --end-at-paint it ends the program by SIGTERM at its first drawing instead
(for a count of its instructions to that point under callgrind) and prints nothing.
"""
import ctypes
import os
import select
import signal
import sys
import time

SETTLE_SECONDS = 0.3
# Under valgrind a start takes far longer: VELORIN_WATCH_DEADLINE gives the seconds.
DEADLINE_SECONDS = float(os.environ.get("VELORIN_WATCH_DEADLINE", "60"))

x11 = ctypes.CDLL("libX11.so.6")
xdamage = ctypes.CDLL("libXdamage.so.1")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                           ctypes.c_void_p]
xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_int)]
xdamage.XDamageQueryVersion.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                        ctypes.POINTER(ctypes.c_int)]
xdamage.XDamageCreate.restype = ctypes.c_ulong
xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]

CREATE_NOTIFY, MAP_NOTIFY, CLIENT_MESSAGE = 16, 19, 33
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
DAMAGE_REPORT_RAW_RECTANGLES = 0


class AnyEvent(ctypes.Structure):
    # The head every Xlib event shares, then the two window fields of CreateNotify
    # (parent, window), MapNotify (event, window) and DamageNotify (drawable, damage).
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("first", ctypes.c_ulong), ("second", ctypes.c_ulong)]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("any", AnyEvent), ("client", ClientMessage), ("pad", ctypes.c_long * 24)]


# A window the program destroys before its Damage is made is no fault here.
ERROR_HANDLER_TYPE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ERROR_HANDLER = ERROR_HANDLER_TYPE(lambda display, error: 0)
x11.XSetErrorHandler.argtypes = [ERROR_HANDLER_TYPE]


def memory(pid):
    """Private dirty KiB of the process, and apart from it the part in memory shared
    with the X server (the backing store, counted private until the server reads it)."""
    private = shared = 0
    display_shared = False
    with open(f"/proc/{pid}/smaps", "rb") as smaps:
        lines = smaps.readlines()
    # For a closer look: VELORIN_WATCH_SMAPS names a file to keep them in.
    if os.environ.get("VELORIN_WATCH_SMAPS"):
        with open(os.environ["VELORIN_WATCH_SMAPS"], "wb") as kept:
            kept.writelines(lines)
    for line in lines:
        head = line.split(b" ", 1)[0]
        if b":" not in head:
            display_shared = b"/memfd:xorg" in line or b"/SYSV" in line
        elif line.startswith(b"Private_Dirty:"):
            kib = int(line.split()[1])
            if display_shared:
                shared += kib
            else:
                private += kib
    return private, shared


def main():
    arguments = sys.argv[1:]
    end_at_paint = arguments[:1] == ["--end-at-paint"]
    if end_at_paint:
        arguments = arguments[1:]
    if not arguments:
        sys.exit(__doc__)
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("watch_start: no display")
    x11.XSetErrorHandler(ERROR_HANDLER)
    base, error_base = ctypes.c_int(), ctypes.c_int()
    major, minor = ctypes.c_int(1), ctypes.c_int(1)
    if not xdamage.XDamageQueryExtension(display, ctypes.byref(base), ctypes.byref(error_base)):
        sys.exit("watch_start: the display has no DAMAGE extension")
    xdamage.XDamageQueryVersion(display, ctypes.byref(major), ctypes.byref(minor))
    damage_notify = base.value
    root = x11.XDefaultRootWindow(display)
    x11.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY_MASK)
    x11.XSync(display, 0)
    connection = x11.XConnectionNumber(display)

    start = time.monotonic_ns()
    pid = os.posix_spawn(arguments[0], arguments, os.environ)
    deadline = time.monotonic() + DEADLINE_SECONDS
    mapped = painted = None
    window = 0
    event = Event()
    while painted is None:
        if time.monotonic() > deadline:
            os.kill(pid, signal.SIGKILL)
            sys.exit(f"watch_start: no first paint from {arguments[0]}")
        if not x11.XPending(display):
            select.select([connection], [], [], 0.05)
            continue
        x11.XNextEvent(display, ctypes.byref(event))
        kind = event.any.type
        if kind == CREATE_NOTIFY and event.any.first == root:
            xdamage.XDamageCreate(display, event.any.second, DAMAGE_REPORT_RAW_RECTANGLES)
            x11.XFlush(display)
        elif kind == MAP_NOTIFY and event.any.first == root and mapped is None:
            mapped = time.monotonic_ns()
            window = event.any.second
        elif kind == damage_notify and mapped is not None and event.any.first == window:
            painted = time.monotonic_ns()
    if end_at_paint:
        os.kill(pid, signal.SIGTERM)
        os.waitpid(pid, 0)
        return
    os.kill(pid, signal.SIGSTOP)
    private, shared = memory(pid)
    os.kill(pid, signal.SIGCONT)

    # Settled, it is asked to close, and its end awaited.
    time.sleep(SETTLE_SECONDS)
    while x11.XPending(display):
        x11.XNextEvent(display, ctypes.byref(event))
    message = Event()
    message.client.type = CLIENT_MESSAGE
    message.client.window = window
    message.client.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    message.client.format = 32
    message.client.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    message.client.data[1] = 0  # CurrentTime
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(message))
    x11.XSync(display, 0)
    asked = time.monotonic_ns()
    signal.signal(signal.SIGALRM, lambda *_: os.kill(pid, signal.SIGKILL))
    signal.alarm(int(DEADLINE_SECONDS))
    _, status, usage = os.wait4(pid, 0)
    ended = time.monotonic_ns()
    signal.alarm(0)
    if not os.WIFEXITED(status):
        sys.exit(f"watch_start: {arguments[0]} did not end when asked to close")
    print(f"map_us={(mapped - start) // 1000} paint_us={(painted - start) // 1000} "
          f"private_dirty_kib={private} display_shared_kib={shared} "
          f"close_exit_us={(ended - asked) // 1000} peak_rss_kib={usage.ru_maxrss}")


if __name__ == "__main__":
    main()
