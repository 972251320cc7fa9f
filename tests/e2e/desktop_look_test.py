#!/usr/bin/env python3
"""The real program on a personalised desktop: qt6ct's fonts and colour schemes.

    desktop_look_test.py VELORIN [--reference OLD_VELORIN] [--only fonts|colours]

The tests' desktop (desktop.py) with Xvfb, a private D-Bus session with the
accessibility bus, and the program with QT_QPA_PLATFORMTHEME=qt6ct, reading a
qt6ct.conf (and colour scheme) this script writes into a configuration folder of
its own, and the tests' fonts with Noto Sans added; the program is read through AT-SPI
(pyatspi) and photographed (ImageMagick's import).

fonts: with the desktop's general font DejaVu Sans and Noto Sans at 9, 11, 12 and
14 pt, every top-level menu item ("Almanac", "Options", "Help") lies within the menu
bar, as wide as the window the program sizes by its design: none has gone behind the
bar's extension button.

colours: under qt6ct's "darker" scheme, the lettering of the weekday header, of
"Actual Date:" in the About box (opened by a double click on the logo) and of the
font dialog's sample (F3) stands out from its ground by 3:1 or more (WCAG's
contrast ratio, worked out here from the photographs: the ground is the commonest
colour where the text lies, the ink the pixel that stands out most). Under the
default light palette the weekday header is lettered in black; with --reference,
the same photographs of another build (the one before a change) must be the same,
pixel for pixel.

Today is 31 August 2015 (libfaketime). Exits 77 (skipped) when this machine lacks
what the session needs (Xvfb, xdotool, ImageMagick, libfaketime, pyatspi,
at-spi2-core, dbus, qt6ct, the fonts) or the accessibility bus does not come up.
"""

import collections
import glob
import os
import shutil
import signal
import subprocess
import sys
import time

import desktop

SKIP = 77
QT6CT_PLUGIN = "platformthemes/libqt6ct.so"
BUS_LAUNCHERS = ["/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"]
SYSTEM_PYTHON = "/usr/bin/python3"
INSIDE = "--inside-session"

FONT_FAMILIES = ["DejaVu Sans", "Noto Sans"]
NOTO_FOLDER = "/usr/share/fonts/truetype/noto"  # fonts-noto-core
FONT_POINTS = [9, 11, 12, 14]
TOP_LEVEL_ITEMS = ["Almanac", "Options", "Help"]

# qt6ct's "darker" scheme, as qt6ct ships it: window text, button, light, midlight,
# dark, mid, text, bright text, button text, base, window, shadow, highlight,
# highlighted text, link, visited link, alternate base, no role, tooltip base,
# tooltip text, placeholder text.
DARKER = ("#ffffffff, #ff424245, #ff979797, #ff5e5c5b, #ff302f2e, #ff4a4947, #ffffffff, #ffffffff, "
          "#ffffffff, #ff3d3d3d, #ff222020, #ffe7e4e0, #ff12608a, #fff9f9f9, #ff0986d3, #ffa70b06, "
          "#ff5c5b5a, #ffffffff, #ff3f3f36, #ffffffff, #80ffffff")
DARKER_DISABLED = DARKER.replace("#ffffffff, #ff424245", "#ff808080, #ff424245", 1)

BLACK = (0, 0, 0)
LEGIBLE = 3.0


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def skip(reason):
    print(f"skipped: {reason}")
    sys.exit(SKIP)


def wait_for(what, probe, timeout=30.0):
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.1)


# ---- WCAG 2 contrast ----

def luminance(pixel):
    def linear(channel):
        c = channel / 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    red, green, blue = pixel
    return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue)


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def hex_colour(pixel):
    return "#%02x%02x%02x" % pixel


class Picture:
    """An RGB photograph of the screen."""

    def __init__(self, path):
        size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True)
        self.width, self.height = map(int, size.stdout.split())
        self.data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                                   check=True).stdout

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def crop(self, box):
        x, y, width, height = box
        return [self.at(i, j) for j in range(y, y + height) for i in range(x, x + width)]


def difference(first, second):
    """The box (x, y, width, height) round the pixels where two photographs differ."""
    xs, ys = [], []
    for y in range(first.height):
        row = slice(3 * y * first.width, 3 * (y + 1) * first.width)
        if first.data[row] != second.data[row]:
            ys.append(y)
            xs += [x for x in range(first.width) if first.at(x, y) != second.at(x, y)]
    if not ys:
        return None
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def lettering(picture, box):
    """(ink, ground, ratio) of the text lying in `box` (x, y, width, height)."""
    pixels = picture.crop(box)
    check(pixels, f"nothing to measure in {box}")
    ground = collections.Counter(pixels).most_common(1)[0][0]
    ink = max(pixels, key=lambda pixel: contrast(pixel, ground))
    return ink, ground, contrast(ink, ground)


# ---- the desktop: Xvfb and a D-Bus session with the accessibility bus ----

def start_desktop(argv):
    """The tests' desktop with an Xvfb server, then this script again inside a D-Bus
    session of its own; returns its status."""
    with desktop.Desktop() as session:
        session.start_xvfb((1024, 768))
        # The session bus ends with its child; the daemons it started go with it.
        result = subprocess.run(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), INSIDE]
                                + argv, env=dict(session.env, VELORIN_LOOK_SCRATCH=session.scratch),
                                stdin=subprocess.DEVNULL, timeout=560)
        return result.returncode




class Session:
    """Inside the D-Bus session: the accessibility bus, and runs of the program."""

    def __init__(self):
        self.scratch = os.environ["VELORIN_LOOK_SCRATCH"]
        self.output = open(os.path.join(self.scratch, "output"), "w+")
        self.launcher = None
        self.velorin = None
        self.runs = 0
        self.shots = 0

    def start_bus(self):
        launcher = next(path for path in BUS_LAUNCHERS if os.access(path, os.X_OK))
        self.launcher = subprocess.Popen([launcher, "--launch-immediately"], stdin=subprocess.DEVNULL,
                                         stdout=self.output, stderr=subprocess.STDOUT)

        def launcher_on_bus():
            # Asked before the address: a request for it would start a launcher of
            # the bus's own, orphaned, while this one still starts.
            result = subprocess.run(
                ["dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
                 "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                capture_output=True, text=True, timeout=10)
            return result.returncode == 0 and "true" in result.stdout

        def bus_address():
            result = subprocess.run(
                ["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus", "/org/a11y/bus",
                 "org.a11y.Bus.GetAddress"], capture_output=True, text=True, timeout=10)
            return result.returncode == 0 and result.stdout.strip()

        try:
            wait_for("the accessibility bus launcher", lambda: self.launcher.poll() is not None or launcher_on_bus(),
                     20)
            check(self.launcher.poll() is None, "at-spi-bus-launcher ended")
            wait_for("the accessibility bus", bus_address, 20)
        except Failure:
            skip("the AT-SPI accessibility bus did not start in this environment")
        import pyatspi  # connects to the bus just started
        self.pyatspi = pyatspi

    def write_qt6ct(self, config, font, scheme):
        """qt6ct.conf in `config`: the general font (family, points) and, when
        `scheme` is given, a custom palette from those colours."""
        family, points = font
        folder = os.path.join(config, "qt6ct")
        os.makedirs(os.path.join(folder, "colors"), exist_ok=True)
        lines = ["[Appearance]", "style=Fusion", "standard_dialogs=default", "icon_theme="]
        if scheme is None:
            lines.append("custom_palette=false")
        else:
            path = os.path.join(folder, "colors", "scheme.conf")
            with open(path, "w") as out:
                out.write(f"[ColorScheme]\nactive_colors={scheme[0]}\ndisabled_colors={scheme[1]}\n"
                          f"inactive_colors={scheme[0]}\n")
            lines += ["custom_palette=true", f"color_scheme_path={path}"]
        # Quoted: QSettings reads a bare value with commas as a list.
        qfont = '"{},{},-1,5,400,0,0,0,0,0,0,0,0,0,0,1"'
        lines += ["", "[Fonts]", "general=" + qfont.format(family, points),
                  "fixed=" + qfont.format("DejaVu Sans Mono", points)]
        # A steady text cursor: a blinking one would make two photographs differ.
        lines += ["", "[Interface]", "cursor_flash_time=0"]
        with open(os.path.join(folder, "qt6ct.conf"), "w") as out:
            out.write("\n".join(lines) + "\n")

    def fonts_conf(self):
        """The tests' fontconfig file with Noto Sans added, a desktop font many
        distributions choose."""
        path = os.path.join(self.scratch, "fonts-with-noto.conf")
        if not os.path.exists(path):
            with open(path, "w") as out:
                out.write(f'<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                          f'<fontconfig>\n  <include>{os.environ["FONTCONFIG_FILE"]}</include>\n'
                          f'  <dir>{NOTO_FOLDER}</dir>\n</fontconfig>\n')
        return path

    def start_velorin(self, program, font=("DejaVu Sans", 9), scheme=None):
        self.stop_velorin()
        self.runs += 1
        config = os.path.join(self.scratch, f"run{self.runs}")
        os.makedirs(config)
        self.write_qt6ct(config, font, scheme)
        env = dict(os.environ)
        env.pop("VELORIN_LOOK_SCRATCH", None)
        env.update({
            "XDG_CONFIG_HOME": config,
            "FONTCONFIG_FILE": self.fonts_conf(),
            "QT_QPA_PLATFORM": "xcb",
            "QT_QPA_PLATFORMTHEME": "qt6ct",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "LD_PRELOAD": desktop.FAKETIME_LIBRARY,
            "FAKETIME": "@2015-08-31 10:00:00",
            "FAKETIME_DONT_FAKE_MONOTONIC": "1",
            "NO_FAKE_STAT": "1",
            "ASAN_OPTIONS": ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "verify_asan_link_order=0"])),
        })
        self.velorin = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL,
                                        stdout=self.output, stderr=subprocess.STDOUT)
        self.window = self.x("xdotool", "search", "--sync", "--onlyvisible", "--pid", str(self.velorin.pid),
                             "--name", "2015").split()[0]
        self.app = wait_for("Velorin on the accessibility bus", self.application)
        self.frame = wait_for("the main frame", lambda: self.find(
            self.app, lambda node: node.getRole() == self.pyatspi.ROLE_FRAME))

    def stop_velorin(self):
        if self.velorin and self.velorin.poll() is None:
            self.velorin.kill()
            self.velorin.wait()
        self.velorin = None

    def stop(self):
        self.stop_velorin()
        if self.launcher and self.launcher.poll() is None:
            for level in reversed(desktop.descendants(self.launcher.pid)):
                for pid in level:
                    try:
                        os.kill(pid, signal.SIGTERM)
                    except ProcessLookupError:
                        pass
                time.sleep(0.2)
            self.launcher.terminate()
            try:
                self.launcher.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.launcher.kill()
                self.launcher.wait()

    def x(self, *args):
        result = subprocess.run(args, capture_output=True, text=True, timeout=30)
        check(result.returncode == 0, f"{' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout

    def application(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.name == "Velorin" and app.get_process_id() == self.velorin.pid:
                return app
        return None

    def find(self, root, predicate):
        stack = [root]
        while stack:
            node = stack.pop()
            if node is None:
                continue
            try:
                if predicate(node):
                    return node
                stack.extend(node.getChildAtIndex(i) for i in reversed(range(node.childCount)))
            except Exception:  # a node that went away while walking
                continue
        return None

    def extents(self, node):
        """(x, y, width, height) on the screen."""
        box = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def photograph(self):
        """The screen once two photographs in a row agree (the paint has landed)."""
        previous = None
        deadline = time.monotonic() + 20
        while True:
            self.shots += 1
            path = os.path.join(self.scratch, f"shot{self.shots}.png")
            self.x("import", "-window", "root", path)
            picture = Picture(path)
            if previous is not None and picture.data == previous.data:
                return picture
            check(time.monotonic() < deadline, "the screen never settled")
            previous = picture
            time.sleep(0.3)


# ---- the checks ----

def menu_bar_faults(session, family, points):
    """What is wrong with the menu bar under this font: a list of texts."""
    pyatspi = session.pyatspi
    bar = wait_for("the menu bar", lambda: session.find(session.frame,
                                                        lambda n: n.getRole() == pyatspi.ROLE_MENU_BAR))
    bar_x, bar_y, bar_width, bar_height = session.extents(bar)
    faults = []
    items = {}
    for index in range(bar.childCount):
        item = bar.getChildAtIndex(index)
        if item is not None and item.name:
            items[item.name] = session.extents(item)
    for name in TOP_LEVEL_ITEMS:
        if name not in items:
            faults.append(f"no item {name!r} among {sorted(items)}")
            continue
        x, y, width, height = items[name]
        if not (width > 0 and bar_x <= x and x + width <= bar_x + bar_width
                and bar_y <= y and y + height <= bar_y + bar_height):
            faults.append(f"{name!r} at x {x}..{x + width} lies beyond the bar's "
                          f"{bar_x}..{bar_x + bar_width}, behind its extension button")
    if "Help" in items:
        help_x, _, help_width, _ = items["Help"]
        print(f"{family} {points} pt: Help at x {help_x}..{help_x + help_width}, "
              f"the bar {bar_x}..{bar_x + bar_width}")
    return [f"{family} {points} pt: {fault}" for fault in faults]


def fonts(session, program):
    faults = []
    for family in FONT_FAMILIES:
        for points in FONT_POINTS:
            session.start_velorin(program, (family, points))
            faults += menu_bar_faults(session, family, points)
    session.stop_velorin()
    check(not faults, "menu bar: " + "; ".join(faults))


def header_box(session):
    """The weekday header's cell for Wednesday, inside its bevel."""
    pyatspi = session.pyatspi
    table = wait_for("the grid", lambda: session.find(session.frame, lambda n: n.getRole() == pyatspi.ROLE_TABLE))
    x, y, width, height = session.extents(table.queryTable().getColumnHeader(3))
    return x + 3, y + 3, width - 6, height - 6


def open_about(session):
    """"Actual Date:" in the About box, opened by a double click on the logo."""
    pyatspi = session.pyatspi
    logo = session.find(session.frame, lambda n: n.getRole() == pyatspi.ROLE_IMAGE and n.name == "Velorin logo")
    check(logo is not None, "no logo")
    x, y, width, height = session.extents(logo)
    session.x("xdotool", "mousemove", "--sync", str(x + width // 2), str(y + height // 2),
              "click", "--repeat", "2", "--delay", "80", "1")
    label = wait_for("Actual Date:", lambda: session.find(
        session.app, lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.name == "Actual Date:"
        and session.extents(n)[2] > 0))
    return session.extents(label)


def open_font_dialog(session):
    """The font dialog's sample, the dialog opened by F3."""
    pyatspi = session.pyatspi
    session.x("xdotool", "windowfocus", "--sync", session.window)
    session.x("xdotool", "key", "--clearmodifiers", "F3")
    label = wait_for("the font sample", lambda: session.find(
        session.app, lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.name == "AaBbYyZz"
        and session.extents(n)[2] > 0))
    return session.extents(label)


def photographs(session, program, scheme):
    """The lettering of the three places under `scheme`: {place: (box, picture)}."""
    found = {}
    session.start_velorin(program, scheme=scheme)
    found["weekday header"] = (header_box(session), session.photograph())
    session.x("xdotool", "windowfocus", "--sync", session.window)
    found["About's Actual Date"] = (open_about(session), session.photograph())
    about = session.x("xdotool", "search", "--sync", "--onlyvisible", "--name", "^About").split()[0]
    session.x("xdotool", "windowfocus", "--sync", about)
    session.x("xdotool", "key", "--clearmodifiers", "Return")  # OK
    wait_for("the About box to close", lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^About"], capture_output=True).returncode != 0)
    found["font sample"] = (open_font_dialog(session), session.photograph())
    session.x("xdotool", "key", "--clearmodifiers", "Escape")
    session.stop_velorin()
    return found


def colours(session, program, reference):
    dark = photographs(session, program, (DARKER, DARKER_DISABLED))
    faults = []
    for place, (box, picture) in dark.items():
        ink, ground, ratio = lettering(picture, box)
        print(f"darker: {place}: {hex_colour(ink)} on {hex_colour(ground)}, {ratio:.2f}:1")
        if ratio < LEGIBLE:
            faults.append(f"{place}: {hex_colour(ink)} on {hex_colour(ground)} is {ratio:.2f}:1")
    check(not faults, "unreadable under a dark scheme: " + "; ".join(faults))

    light = photographs(session, program, None)
    for place, (box, picture) in light.items():
        ink, ground, ratio = lettering(picture, box)
        print(f"light: {place}: {hex_colour(ink)} on {hex_colour(ground)}, {ratio:.2f}:1")
        check(ratio >= LEGIBLE, f"light: {place} is {ratio:.2f}:1")
    box, picture = light["weekday header"]
    check(lettering(picture, box)[0] == BLACK, "light: the weekday header is not lettered in black")
    if reference is not None:
        before = photographs(session, reference, None)
        for place, (box, picture) in light.items():
            old_box, old_picture = before[place]
            check(old_box == box, f"light: {place} at {box}, before at {old_box}")
            check(picture.crop(box) == old_picture.crop(box), f"light: {place} is painted otherwise than before")
            # The whole screen too: the window, and the dialog over it.
            check(picture.data == old_picture.data,
                  f"light: the screen with {place} differs from before in {difference(picture, old_picture)}")
            print(f"light: {place}: the same pixels as the reference, on the whole screen")


def inside(argv):
    program, reference, only = argv[0], None, None
    rest = argv[1:]
    while rest:
        if rest[0] == "--reference" and len(rest) > 1:
            reference, rest = rest[1], rest[2:]
        elif rest[0] == "--only" and len(rest) > 1:
            only, rest = rest[1], rest[2:]
        else:
            raise SystemExit(__doc__)
    session = Session()
    try:
        session.start_bus()
        if only in (None, "fonts"):
            fonts(session, program)
        if only in (None, "colours"):
            colours(session, program, reference)
    except (Failure, subprocess.TimeoutExpired, subprocess.CalledProcessError) as error:
        session.stop()
        session.output.seek(0)
        print(f"FAIL: {error}\nprogram output:\n{session.output.read()[-4000:]}", file=sys.stderr)
        return 1
    finally:
        session.stop()
    print("PASS")
    return 0


def outside(argv):
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        # Debian's pyatspi is for Debian's interpreter; another python3 may come first in PATH.
        if os.path.exists(SYSTEM_PYTHON) and os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON):
            os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON, os.path.abspath(__file__)] + argv)
        skip("python3-pyatspi is not installed")
    for tool in ("Xvfb", "xdotool", "dbus-run-session", "dbus-send", "import", "convert", "identify"):
        if shutil.which(tool) is None:
            skip(f"{tool} is not installed")
    if not any(os.access(path, os.X_OK) for path in BUS_LAUNCHERS):
        skip("at-spi-bus-launcher (at-spi2-core) is not installed")
    if not desktop.FAKETIME_LIBRARY:
        skip("libfaketime is not installed")
    if not glob.glob(f"/usr/lib/*/qt6/plugins/{QT6CT_PLUGIN}"):
        skip("qt6ct is not installed")
    if not os.path.exists(os.path.join(NOTO_FOLDER, "NotoSans-Regular.ttf")):
        skip("Noto Sans (fonts-noto-core) is not installed")
    # The programs by absolute paths: the session runs elsewhere.
    argv = [os.path.abspath(arg) if i == 0 or argv[i - 1] == "--reference" else arg
            for i, arg in enumerate(argv)]
    return start_desktop(argv)


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == INSIDE:
        sys.exit(inside(sys.argv[2:]))
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(outside(sys.argv[1:]))
