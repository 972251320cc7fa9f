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
import datetime
import glob
import os
import subprocess
import sys
import time

import desktop
from desktop import Failure, check, skip, wait_for

QT6CT_PLUGIN = "platformthemes/libqt6ct.so"
TODAY = datetime.date(2015, 8, 31)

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


class Picture(desktop.Picture):
    """An RGB photograph of the screen."""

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


# ---- the program on the tests' desktop ----

class Session:
    """The tests' desktop with the accessibility bus, and runs of the program on it."""

    def __init__(self, desk):
        self.desk = desk
        self.scratch = desk.scratch
        self.output = open(os.path.join(self.scratch, "output"), "w+")
        self.velorin = None
        self.runs = 0
        self.shots = 0
        self.pyatspi = None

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
                          f'<fontconfig>\n  <include>{self.desk.env["FONTCONFIG_FILE"]}</include>\n'
                          f'  <dir>{NOTO_FOLDER}</dir>\n</fontconfig>\n')
        return path

    def start_velorin(self, program, font=("DejaVu Sans", 9), scheme=None):
        self.stop_velorin()
        self.runs += 1
        config = os.path.join(self.scratch, f"run{self.runs}")
        os.makedirs(config)
        self.write_qt6ct(config, font, scheme)
        env = self.desk.program_env("xcb", TODAY, XDG_CONFIG_HOME=config, FONTCONFIG_FILE=self.fonts_conf(),
                                    QT_QPA_PLATFORMTHEME="qt6ct", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.velorin = self.desk.start([program], env=env, stdout=self.output, stderr=subprocess.STDOUT)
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

    def x(self, *args):
        return self.desk.x(*args, timeout=30)

    def application(self):
        return desktop.accessible_application(self.pyatspi, self.velorin.pid)

    find = staticmethod(desktop.find_accessible)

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
        ["xdotool", "search", "--onlyvisible", "--name", "^About"], env=session.desk.env,
        capture_output=True).returncode != 0)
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


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    # The programs by absolute paths, as the rest of the test knows them.
    program, reference, only = os.path.abspath(sys.argv[1]), None, None
    rest = sys.argv[2:]
    while rest:
        if rest[0] == "--reference" and len(rest) > 1:
            reference, rest = os.path.abspath(rest[1]), rest[2:]
        elif rest[0] == "--only" and len(rest) > 1:
            only, rest = rest[1], rest[2:]
        else:
            raise SystemExit(__doc__)
    desktop.require_pyatspi()
    desktop.require("Xvfb", "xdotool", "import", "convert", "identify")
    desktop.require_accessibility_bus()
    if not desktop.FAKETIME_LIBRARY:
        skip("libfaketime is not installed")
    if not glob.glob(f"/usr/lib/*/qt6/plugins/{QT6CT_PLUGIN}"):
        skip("qt6ct is not installed")
    if not os.path.exists(os.path.join(NOTO_FOLDER, "NotoSans-Regular.ttf")):
        skip("Noto Sans (fonts-noto-core) is not installed")
    with desktop.Desktop() as desk:
        session = Session(desk)
        try:
            desk.start_xvfb((1024, 768))
            desk.start_dbus()
            desk.start_accessibility_bus()
            session.pyatspi = desk.pyatspi()
            if only in (None, "fonts"):
                fonts(session, program)
            if only in (None, "colours"):
                colours(session, program, reference)
        except (Failure, subprocess.TimeoutExpired, subprocess.CalledProcessError) as error:
            session.stop_velorin()
            return desktop.report_failure(error, session.output, last=4000)
        finally:
            session.stop_velorin()
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
