#!/usr/bin/env python3
"""The real main window on an X server of its own (Xvfb), looked at pixel by pixel.

    screen_test.py VELORIN [--save DIR]

Today is 31 August 2015 (libfaketime), a Monday: the 31st sits in column 1 of the
sixth week row. At pixel ratios 1, 1.5 and 2 (QT_SCALE_FACTOR) the window is
photographed (ImageMagick's import) and checked for what a person sees: the grid's
background colour, silver lines between the week-row cells, black lines under the
header, one header colour, the highlight on the 31st and nowhere else, and the logo
in its box, drawn sharp (16 colours only; a stretched picture has blends), as are
the arrows of the year buttons. Ctrl+O hides the logo; a click on the selected day
draws the focus rectangle inside its cell, off the grid lines; a Velorin.ini with another
[Color] paints the week rows in that colour and a silver one turns their lines
grey. With --save, the photographs taken at start go to DIR as screenshot.png
(1x), screenshot-1.5x.png and screenshot-2x.png: the README's pictures are made
with `screen_test.py build/velorin --save docs`. Exits 77 (skipped)
when Xvfb, xdotool, ImageMagick or libfaketime is missing.
"""

import collections
import datetime
import os
import shutil
import subprocess
import sys
import tempfile
import time

import desktop
from desktop import Failure, check

TODAY = datetime.date(2015, 8, 31)

BLACK = (0, 0, 0)
SILVER = (192, 192, 192)
GREY = (128, 128, 128)
PURPLE = (128, 0, 128)
WHITE = (255, 255, 255)
DEFAULT_BACKGROUND = (252, 252, 252)  # 16579836
# The logo's colours; anything else inside its box is a blend.
LOGO_COLOURS = {PURPLE, (255, 255, 0), WHITE, SILVER}
# The arrows' colours: green fill, lime light.
ARROW_GREENS = {(0, 128, 0), (0, 255, 0)}

# The design, in logical pixels: the bottom panel's height, the logo's box and the
# "Year" buttons in that panel.
BOTTOM_PANEL_HEIGHT = 49
LOGO_BOX = (215, 9, 41, 33)
YEAR_BUTTONS = ((22, 7, 75, 36), (369, 8, 75, 34))
# The 31st of August 2015: column 1, week row 6.
TODAY_CELL = (1, 6)


class Picture(desktop.Picture):
    """An RGB photograph of a window."""

    def row(self, y, x0=0, x1=None):
        return [self.at(x, y) for x in range(x0, self.width if x1 is None else x1)]

    def column(self, x, y0=0, y1=None):
        return [self.at(x, y) for y in range(y0, self.height if y1 is None else y1)]

    def colours(self, left, top, right, bottom):
        """Counts of the colours in [left, right) x [top, bottom)."""
        return collections.Counter(self.at(x, y) for y in range(top, bottom) for x in range(left, right))


def runs(pixels, colour):
    """(start, length) of each run of `colour`."""
    result, start = [], None
    for i, pixel in enumerate(pixels + [None]):
        if pixel == colour and start is None:
            start = i
        elif pixel != colour and start is not None:
            result.append((start, i - start))
            start = None
    return result


class Grid:
    """The grid's cells in device pixels, found from its lines."""

    def __init__(self, picture, week_line):
        # The line under the header: the first rows black across most of the window.
        black = [y for y in range(picture.height)
                 if max((n for _, n in runs(picture.row(y), BLACK)), default=0) > picture.width * 0.8]
        check(black, "no black line under the header row")
        self.header_bottom = black[0]
        self.header_line_end = black[0] + 1
        while self.header_line_end in black:
            self.header_line_end += 1
        start, length = max(runs(picture.row(self.header_bottom), BLACK), key=lambda run: run[1])
        self.left, self.right = start, start + length  # the line spans the seven columns
        # Below the header, the lines between week-row cells are one colour.
        probe_y = self.header_line_end + 2
        self.columns = [(x, n) for x, n in runs(picture.row(probe_y, 0, self.right), week_line) if x > self.left]
        check(len(self.columns) == 7, f"{len(self.columns)} column lines in row {probe_y}: {self.columns}")
        probe_x = self.columns[0][0] + 2
        self.rows = [(self.header_line_end + y, n)
                     for y, n in runs(picture.column(probe_x, self.header_line_end), week_line)]
        check(len(self.rows) == 6, f"{len(self.rows)} row lines in column {probe_x}: {self.rows}")
        # The header row is as high as the first week row.
        self.top = self.header_bottom - (self.rows[0][0] - self.header_line_end)

    def cell(self, column, row):
        """[left, top, right, bottom) of a cell, lines excluded."""
        left = self.left if column == 0 else self.columns[column - 1][0] + self.columns[column - 1][1]
        right = self.columns[column][0]
        if row == 0:
            return left, self.top, right, self.header_bottom
        top = self.header_line_end if row == 1 else self.rows[row - 2][0] + self.rows[row - 2][1]
        return left, top, right, self.rows[row - 1][0]


def dominant(picture, box):
    left, top, right, bottom = box
    return picture.colours(left, top, right, bottom).most_common(1)[0][0]


def check_grid(picture, ratio, background, week_line):
    grid = Grid(picture, week_line)
    # Crisp lines, all equally wide: the whole device pixels of a logical one (1 at 1.5,
    # not one and two by turns).
    widths = {n for _, n in grid.columns + grid.rows}
    check(widths == {max(1, int(ratio))}, f"line widths {sorted(widths)} at ratio {ratio}")
    # Week row 1 of August 2015 is blank but for the 1st: along a row through it only
    # the background and the lines.
    _, top, _, bottom = grid.cell(0, 1)
    middle = (top + bottom) // 2
    seen = set(picture.row(middle, grid.left, grid.columns[5][0] + grid.columns[5][1]))
    check(seen == {background, week_line}, f"row {middle} of the first week holds {seen}")
    highlight = None
    for row in range(1, 7):
        for column in range(7):
            fill = dominant(picture, grid.cell(column, row))
            if (column, row) == TODAY_CELL:
                highlight = fill
                check(fill != background, "the 31st is not highlighted")
            else:
                check(fill == background, f"cell {column}, {row} is {fill}, not the background {background}")
    # Header: one fill, neither the background nor the highlight, black line below.
    header = {dominant(picture, (l + 3, t + 3, r - 3, b - 3)) for l, t, r, b in
              (grid.cell(column, 0) for column in range(7))}
    check(len(header) == 1, f"header cells differ: {header}")
    check(header.isdisjoint({background, highlight}), f"header {header} like the cells")
    return grid, highlight, header.pop()


def logo_box(picture, ratio):
    """The logo's box in device pixels, from the design."""
    panel_top = picture.height - round(BOTTOM_PANEL_HEIGHT * ratio)
    x, y, w, h = LOGO_BOX
    return round(x * ratio), panel_top + round(y * ratio), round((x + w) * ratio), panel_top + round((y + h) * ratio)


def check_logo(picture, ratio, shown):
    purple = [(x, y) for y in range(picture.height) for x in range(picture.width) if picture.at(x, y) == PURPLE]
    if not shown:
        check(not purple, f"{len(purple)} purple pixels with the logo hidden")
        return
    check(purple, "no logo")
    found = (min(x for x, _ in purple), min(y for _, y in purple),
             max(x for x, _ in purple) + 1, max(y for _, y in purple) + 1)
    expected = logo_box(picture, ratio)
    check(all(abs(a - b) <= 1 for a, b in zip(found, expected)), f"logo at {found}, its box is {expected}")
    colours = picture.colours(*found)
    blends = {colour: n for colour, n in colours.items() if colour not in LOGO_COLOURS}
    check(not blends, f"the logo is blurred: {len(blends)} blended colours, e.g. {list(blends)[:4]}")
    check(colours[(255, 255, 0)] > 0, "no sun in the logo")


def check_arrows(picture, ratio):
    """The year buttons' arrows: their greens and no greenish blends."""
    panel_top = picture.height - round(BOTTOM_PANEL_HEIGHT * ratio)
    for x, y, w, h in YEAR_BUTTONS:
        colours = picture.colours(round(x * ratio), panel_top + round(y * ratio),
                                  round((x + w) * ratio), panel_top + round((y + h) * ratio))
        greens = sum(n for colour, n in colours.items() if colour in ARROW_GREENS)
        blends = sum(n for (r, g, b), n in colours.items()
                     if g > r + 40 and g > b + 40 and (r, g, b) not in ARROW_GREENS)
        # 1x: about 60 green pixels an arrow; they grow with the square of the ratio.
        check(greens > 40 * ratio * ratio, f"arrow at {x}: only {greens} green pixels")
        check(blends == 0, f"arrow at {x} is blurred: {blends} blended green pixels")


class Session(desktop.Desktop):
    """An Xvfb server large enough for the window at twice its size, and the program on it."""

    def __init__(self, program):
        super().__init__()
        self.program = program
        self.velorin = None
        self.shots = 0
        self.output = open(os.path.join(self.scratch, "output"), "a+")

    def start_x(self):
        self.start_xvfb((1600, 1200))

    def start_velorin(self, ratio, ini=None):
        self.stop_velorin()
        config = tempfile.mkdtemp(dir=self.scratch)
        if ini is not None:
            with open(os.path.join(config, "Velorin.ini"), "w", encoding="latin-1") as out:
                out.write(ini)
        env = self.program_env("xcb", TODAY, XDG_CONFIG_HOME=config, QT_SCALE_FACTOR=str(ratio))
        self.velorin = self.start([self.program], env=env, stdout=self.output, stderr=subprocess.STDOUT)
        out = self.x("xdotool", "search", "--sync", "--all", "--onlyvisible", "--pid", str(self.velorin.pid),
                     "--name", ".", timeout=30)
        self.window = out.split()[0]

    def photograph(self):
        """The window once two photographs in a row agree (the paint has landed)."""
        previous = None
        deadline = time.monotonic() + 20
        while True:
            self.shots += 1
            path = os.path.join(self.scratch, f"shot{self.shots}.png")
            self.x("import", "-window", self.window, path)
            with open(path, "rb") as shot:
                data = shot.read()
            if data == previous:
                return path
            check(time.monotonic() < deadline, "the window never settled")
            previous = data
            time.sleep(0.3)

    def key(self, *keys):
        self.x("xdotool", "windowfocus", "--sync", self.window)
        self.x("xdotool", "key", "--clearmodifiers", *keys)

    def click(self, x, y):
        """A left click at a point of the window, in device pixels."""
        self.x("xdotool", "mousemove", "--sync", "--window", self.window, str(x), str(y), "click", "1")

    def stop_velorin(self):
        if self.velorin and self.velorin.poll() is None:
            self.velorin.kill()
            self.velorin.wait()
        self.velorin = None

    def stop(self):
        self.stop_velorin()
        self.output.close()
        super().stop()


def stored_color(rgb):
    """The settings' colour number, 0x00BBGGRR."""
    r, g, b = rgb
    return r | g << 8 | b << 16


def run(session, save):
    for ratio in (1, 1.5, 2):
        session.start_velorin(ratio)
        path = session.photograph()
        if save:
            name = "screenshot.png" if ratio == 1 else f"screenshot-{ratio:g}x.png"
            shutil.copy(path, os.path.join(save, name))
        picture = Picture(path)
        _, highlight, header = check_grid(picture, ratio, DEFAULT_BACKGROUND, SILVER)
        check_logo(picture, ratio, True)
        check_arrows(picture, ratio)

        # Ctrl+O hides the logo; the grid is as it was.
        session.key("ctrl+o")
        picture = Picture(session.photograph())
        check_logo(picture, ratio, False)
        check(check_grid(picture, ratio, DEFAULT_BACKGROUND, SILVER)[1:] == (highlight, header),
              "hiding the logo changed the grid's colours")

        # A click on the selected day gives the grid the focus and changes nothing but
        # the dotted rectangle inside that cell; the lines around it stay whole.
        grid = Grid(picture, SILVER)
        left, top, right, bottom = grid.cell(*TODAY_CELL)
        session.click((left + right) // 2, (top + bottom) // 2)
        picture = Picture(session.photograph())
        check(check_grid(picture, ratio, DEFAULT_BACKGROUND, SILVER)[1:] == (highlight, header),
              "a click on the selected day changed the grid's colours")
        ink = collections.Counter(picture.row(top, left, right))
        check(ink[WHITE] >= (right - left) // 4, f"no focus rectangle along the cell's top: {ink}")
        line_x, line_width = grid.columns[TODAY_CELL[0] - 1]
        line_y, line_height = grid.rows[TODAY_CELL[1] - 2]
        beside = picture.colours(line_x, top, line_x + line_width, bottom)
        above = picture.colours(left, line_y, right, line_y + line_height)
        check(set(beside) == {SILVER} and set(above) == {SILVER},
              f"the focus rectangle reaches the grid lines: {beside}, {above}")
        # Left to the 30th and back: the cells repainted on the way leave no trace.
        session.key("Left")
        moved = session.photograph()
        session.key("Right")
        back = Picture(session.photograph())
        check(Picture(moved).data != back.data, "Left changed nothing")
        check(back.data == picture.data, "the grid differs after moving away from the 31st and back")
        print(f"ratio {ratio}: highlight {highlight}, header {header}")

    # A chosen colour fills the week rows; the header and the highlight keep theirs.
    # Silver turns the lines between the week rows grey.
    for ratio in (1, 1.5):
        for colour, line in (((200, 230, 255), SILVER), (SILVER, GREY)):
            session.start_velorin(ratio, f"[Color]\nColor={stored_color(colour)}\n")
            picture = Picture(session.photograph())
            _, colour_highlight, colour_header = check_grid(picture, ratio, colour, line)
            check((colour_highlight, colour_header) == (highlight, header),
                  f"colour {colour} changed the highlight or the header")
            check_logo(picture, ratio, True)
    session.stop_velorin()


def main():
    args = sys.argv[1:]
    save = None
    if len(args) == 3 and args[1] == "--save":
        save = os.path.abspath(args[2])
        os.makedirs(save, exist_ok=True)
        args = args[:1]
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    desktop.require("Xvfb", "xdotool", "import", "convert", "identify")
    if not desktop.FAKETIME_LIBRARY:
        desktop.skip("libfaketime is not installed")
    session = Session(os.path.abspath(args[0]))
    try:
        session.start_x()
        run(session, save)
    except (Failure, subprocess.TimeoutExpired, subprocess.CalledProcessError) as error:
        session.stop_velorin()
        return desktop.report_failure(error, session.output)
    finally:
        session.stop()
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
