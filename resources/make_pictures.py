#!/usr/bin/env python3
"""Draws Velorin's pictures: the program icon, the logo and the button glyphs.

Every picture is 16-colour pixel art in the classic 16-colour palette, written as
a 4-bit palette PNG. A glyph strip holds two square images side by side, the
normal and the disabled one; its bottom-left pixel has the colour that the
program draws transparent.

    python3 make_pictures.py [--out DIR]

writes under DIR (by default this script's directory) images/*.png (the pictures
as Qt resources, ":/velorin/<name>.png"), pictures_data.inc (the same pixels as
C++ arrays, which the program builds its images from without decoding a file)
and icons/ (the program icon at 16 to 256 pixels and as SVG, for desktop
installation). The output is byte-for-byte repeatable.
"""

import argparse
import os
import struct
import zlib

# The classic 16-colour palette, indexed as the letters below name them.
PALETTE = [
    (0x00, 0x00, 0x00),  # k black
    (0x80, 0x00, 0x00),  # m maroon
    (0x00, 0x80, 0x00),  # g green
    (0x80, 0x80, 0x00),  # o olive: the glyphs' transparent colour
    (0x00, 0x00, 0x80),  # n navy
    (0x80, 0x00, 0x80),  # p purple
    (0x00, 0x80, 0x80),  # t teal
    (0xC0, 0xC0, 0xC0),  # s silver
    (0x80, 0x80, 0x80),  # d dark grey
    (0xFF, 0x00, 0x00),  # r red
    (0x00, 0xFF, 0x00),  # l lime
    (0xFF, 0xFF, 0x00),  # y yellow
    (0x00, 0x00, 0xFF),  # b blue
    (0xFF, 0x00, 0xFF),  # f fuchsia
    (0x00, 0xFF, 0xFF),  # a aqua
    (0xFF, 0xFF, 0xFF),  # w white
]
LETTERS = "kmgonptsdrlybfaw"
INDEX = {letter: i for i, letter in enumerate(LETTERS)}
INDEX["."] = INDEX["o"]  # background of the glyphs

BLACK, GREEN, OLIVE, PURPLE = INDEX["k"], INDEX["g"], INDEX["o"], INDEX["p"]
SILVER, GREY, RED, LIME = INDEX["s"], INDEX["d"], INDEX["r"], INDEX["l"]
YELLOW, WHITE, MAROON, NAVY = INDEX["y"], INDEX["w"], INDEX["m"], INDEX["n"]


def canvas(width, height, fill):
    return [[fill] * width for _ in range(height)]


def from_rows(rows):
    width = len(rows[0])
    assert all(len(row) == width for row in rows), "ragged picture"
    return [[INDEX[c] for c in row] for row in rows]


def mirrored(picture):
    return [list(reversed(row)) for row in picture]


def outlined(shape, size, fill, outline, width=1):
    """Paints a set of (x, y) cells, those within `width` of its edge in `outline`."""
    picture = canvas(size, size, OLIVE)
    steps = [(d, 0) for d in range(-width, width + 1) if d] + [(0, d) for d in range(-width, width + 1) if d]
    for x, y in shape:
        edge = any((x + dx, y + dy) not in shape for dx, dy in steps)
        picture[y][x] = outline if edge else fill
    return picture


def thick_line(shape, x0, y0, x1, y1, radius):
    """Adds to `shape` the cells within `radius` of the segment (x0, y0)-(x1, y1)."""
    steps = 64
    for i in range(steps + 1):
        cx = x0 + (x1 - x0) * i / steps
        cy = y0 + (y1 - y0) * i / steps
        for y in range(int(cy - radius) - 1, int(cy + radius) + 2):
            for x in range(int(cx - radius) - 1, int(cx + radius) + 2):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius * radius:
                    shape.add((x, y))


def disabled(picture, shift=1):
    """The disabled look: the shape in dark grey over a white copy `shift` pixels down and right."""
    size = len(picture)
    result = canvas(len(picture[0]), size, OLIVE)
    for y, row in enumerate(picture):
        for x, colour in enumerate(row):
            if colour != OLIVE and x + shift < len(row) and y + shift < size:
                result[y + shift][x + shift] = WHITE
    for y, row in enumerate(picture):
        for x, colour in enumerate(row):
            if colour != OLIVE:
                result[y][x] = GREY
    return result


def strip(normal, scale=1):
    """Normal and disabled image side by side."""
    grey = disabled(normal, int(scale))
    return [a + b for a, b in zip(normal, grey)]


def arrow_right(scale=1):
    """A green arrow pointing right, tip at column 14, centred between rows 7 and 8.

    Drawn from its outline at any scale: a pixel belongs to the arrow when its
    centre, in 16 x 16 units, lies in the shaft or the head.
    """
    size = round(16 * scale)
    shape = set()
    for y in range(size):
        for x in range(size):
            u, v = (x + 0.5) / scale, (y + 0.5) / scale
            shaft = 1 <= u < 10 and 5 <= v < 11
            head = 9 <= u < 15 and abs(v - 8) <= 15.5 - u
            if shaft or head:
                shape.add((x, y))
    picture = outlined(shape, size, GREEN, BLACK, int(scale))
    for y in range(size):  # light along the shaft's top
        for x in range(size):
            u, v = (x + 0.5) / scale, (y + 0.5) / scale
            if 2 <= u < 10 and 6 <= v < 7 and picture[y][x] == GREEN:
                picture[y][x] = LIME
    return picture


# A hand pointing right: the index finger out, three fingers curled, a blue cuff,
# and a clear column at the cuff's side, so that a caption beside it never touches it.
HAND_RIGHT = from_rows([
    "................",
    "................",
    "................",
    "......kkk.......",
    ".....kwwwkkkkkk.",
    ".kk.kwwwwwwwwwwk",
    ".bkkwwwwwkkkkkk.",
    ".bkwwwwwwwk.....",
    ".bkwwwwkkk......",
    ".bkwwwwwwwk.....",
    ".bkwwwwkkk......",
    ".bkwwwwwwk......",
    ".bkkswwkk.......",
    ".kk.kkkk........",
    "................",
    "................",
])


def scale2x(picture):
    """Doubles pixel art, rounding off its stair steps (the Scale2x rule): no new colour."""
    height, width = len(picture), len(picture[0])

    def at(x, y, otherwise):
        return picture[y][x] if 0 <= x < width and 0 <= y < height else otherwise

    result = canvas(2 * width, 2 * height, OLIVE)
    for y in range(height):
        for x in range(width):
            p = picture[y][x]
            up, right, left, down = at(x, y - 1, p), at(x + 1, y, p), at(x - 1, y, p), at(x, y + 1, p)
            result[2 * y][2 * x] = up if left == up and left != down and up != right else p
            result[2 * y][2 * x + 1] = right if up == right and up != left and right != down else p
            result[2 * y + 1][2 * x] = left if down == left and down != right and left != up else p
            result[2 * y + 1][2 * x + 1] = down if right == down and right != up and down != left else p
    return result


def resampled(picture, width, height):
    """Each pixel takes the colour under its centre: sharp, no new colour."""
    source_height, source_width = len(picture), len(picture[0])
    return [[picture[int((y + 0.5) * source_height / height)][int((x + 0.5) * source_width / width)]
             for x in range(width)] for y in range(height)]


def hand_right(scale=1):
    """The hand at 16 pixels, doubled by Scale2x at 32 and taken from that at 24."""
    if scale == 1:
        return HAND_RIGHT
    doubled = scale2x(HAND_RIGHT)
    side = round(16 * scale)
    return doubled if side == 32 else resampled(doubled, side, side)


def check_mark(scale=1):
    side = round(18 * scale)
    shape = set()
    thick_line(shape, 3.5 * scale, 9.5 * scale, 7.0 * scale, 13.5 * scale, 1.6 * scale)
    thick_line(shape, 7.0 * scale, 13.5 * scale, 14.5 * scale, 3.5 * scale, 1.6 * scale)
    picture = canvas(side, side, OLIVE)
    for x, y in shape:
        if 0 <= x < side and 0 <= y < side:
            lit = (x - 1, y) not in shape or (x, y - 1) not in shape
            picture[y][x] = LIME if lit else GREEN
    return picture


def cross(scale=1):
    side = round(18 * scale)
    shape = set()
    thick_line(shape, 4.0 * scale, 4.0 * scale, 14.0 * scale, 14.0 * scale, 1.6 * scale)
    thick_line(shape, 14.0 * scale, 4.0 * scale, 4.0 * scale, 14.0 * scale, 1.6 * scale)
    picture = canvas(side, side, OLIVE)
    for x, y in shape:
        if 0 <= x < side and 0 <= y < side:
            shaded = (x + 1, y) not in shape or (x, y + 1) not in shape
            picture[y][x] = MAROON if shaded else RED
    return picture


def logo(width=33, height=18):
    """A yellow sun and a crescent moon on purple, designed at 33 x 18 and drawn at any size.

    Each pixel takes the colour of the design at its centre, so the picture stays
    sharp when stretched; the program draws it the same way at the size of its box.
    """
    picture = canvas(width, height, PURPLE)

    def inside(u, v, cx, cy, r):
        return (u - cx) ** 2 + (v - cy) ** 2 <= r * r

    stars = ((30, 2), (29, 15), (17, 2), (31, 11))
    for y in range(height):
        for x in range(width):
            u, v = (x + 0.5) * 33 / width, (y + 0.5) * 18 / height
            # Sun: a disc with four straight and four diagonal rays.
            dx, dy = u - 9.5, v - 9.0
            reach = dx * dx + dy * dy
            straight = (abs(dx) < 0.6 or abs(dy) < 0.6) and reach <= 7.6 ** 2
            diagonal = abs(abs(dx) - abs(dy)) < 0.6 and 5.0 ** 2 <= reach <= 6.8 ** 2
            if inside(u, v, 9.5, 9.0, 4.2) or straight or diagonal:
                picture[y][x] = YELLOW
            # Moon: a disc less a disc shifted up and right, shaded along the inner edge.
            if inside(u, v, 24.0, 9.0, 6.0) and not inside(u, v, 26.6, 7.6, 5.0):
                picture[y][x] = SILVER if inside(u, v, 26.6, 7.6, 6.2) else WHITE
            if (int(u), int(v)) in stars:
                picture[y][x] = WHITE
    return picture


def app_icon():
    """A calendar leaf: red binding, white page, a grid of days and one marked day."""
    picture = canvas(16, 16, NAVY)  # NAVY only as a placeholder for transparent
    for y in range(1, 16):
        for x in range(1, 15):
            picture[y][x] = WHITE
    for x in range(1, 15):
        picture[1][x] = BLACK
        picture[15][x] = BLACK
    for y in range(1, 16):
        picture[y][1] = BLACK
        picture[y][14] = BLACK
    for y in range(2, 5):
        for x in range(2, 14):
            picture[y][x] = RED
    for x in (4, 7, 10):  # rings of the binding
        picture[0][x] = GREY
        picture[1][x] = GREY
        picture[2][x] = SILVER
    for row in range(3):
        for col in range(4):
            x, y = 3 + col * 3, 6 + row * 3
            colour = RED if (row, col) == (1, 2) else GREY
            picture[y][x] = colour
            picture[y][x + 1] = colour
            picture[y + 1][x] = colour
            picture[y + 1][x + 1] = colour
    return picture


def png(picture, transparent=None):
    """A 4-bit palette PNG; `transparent` is the palette index shown see-through, if any."""
    height, width = len(picture), len(picture[0])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = bytearray()
    for row in picture:
        raw.append(0)  # filter: none
        padded = row + [0] * (width % 2)
        for i in range(0, len(padded), 2):
            raw.append(padded[i] << 4 | padded[i + 1])
    result = b"\x89PNG\r\n\x1a\n"
    result += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 4, 3, 0, 0, 0))
    result += chunk(b"PLTE", b"".join(bytes(rgb) for rgb in PALETTE))
    if transparent is not None:
        result += chunk(b"tRNS", bytes(255 if i != transparent else 0 for i in range(transparent + 1)))
    result += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    result += chunk(b"IEND", b"")
    return result


def scaled(picture, factor):
    return [[c for c in row for _ in range(factor)] for row in picture for _ in range(factor)]


def svg(picture, transparent):
    """The picture as crisp squares, one rectangle per run of a colour in a row."""
    height, width = len(picture), len(picture[0])
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}" shape-rendering="crispEdges">',
    ]
    for y, row in enumerate(picture):
        x = 0
        while x < width:
            colour, run = row[x], 1
            while x + run < width and row[x + run] == colour:
                run += 1
            if colour != transparent:
                r, g, b = PALETTE[colour]
                lines.append(f'  <rect x="{x}" y="{y}" width="{run}" height="1" fill="#{r:02x}{g:02x}{b:02x}"/>')
            x += run
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


# The device pixel ratios the pictures are drawn for besides 1, and their names' suffixes.
SCALES = ((1.5, "@1.5x"), (2, "@2x"))


def drawings():
    """Name to (picture, index drawn transparent or None), for everything the program carries.

    Each picture also comes drawn for the larger pixel ratios ("ok@2x" is "ok" at
    twice the size), except the program icon, which only doubles (for the window
    manager) as its desktop files do.
    """
    def glyphs(scale):
        return {
            "year_back": strip(mirrored(arrow_right(scale)), scale),
            "month_back": strip(mirrored(hand_right(scale)), scale),
            "month_forward": strip(hand_right(scale), scale),
            "year_forward": strip(arrow_right(scale), scale),
            "ok": strip(check_mark(scale), scale),
            "cancel": strip(cross(scale), scale),
        }

    result = {"app_icon": (app_icon(), NAVY), "logo": (logo(), None)}
    result.update({name: (picture, None) for name, picture in glyphs(1).items()})
    result["app_icon@2x"] = (scaled(app_icon(), 2), NAVY)
    for scale, suffix in SCALES:
        result["logo" + suffix] = (logo(round(33 * scale), round(18 * scale)), None)
        result.update({name + suffix: (picture, None) for name, picture in glyphs(scale).items()})
    return result


def pictures():
    """File name to PNG bytes."""
    return {f"{name}.png": png(picture, transparent) for name, (picture, transparent) in drawings().items()}


def cpp_data():
    """The pictures as C++ arrays: one palette index a byte, rows from the top."""
    lines = [
        "// Generated by make_pictures.py; edit that script, not this file.",
        "// The pixels of the pictures in images/, one palette index a byte, rows from the top.",
        "",
        "// The 16-colour palette as 0xAARRGGBB.",
        "constexpr unsigned int kPalette[16] = {",
    ]
    for i in range(0, 16, 4):
        lines.append("    " + " ".join(f"0xff{r:02x}{g:02x}{b:02x}u," for r, g, b in PALETTE[i:i + 4]))
    lines.append("};")
    entries = []
    for name, (picture, transparent) in drawings().items():
        height, width = len(picture), len(picture[0])
        lines.append("")
        symbol = "k_" + name.replace("@", "_at_").replace(".", "_")
        lines.append(f"constexpr unsigned char {symbol}[{width * height}] = {{")
        for row in picture:
            lines.append("    " + ",".join(str(c) for c in row) + ",")
        lines.append("};")
        entries.append(f'    {{"{name}", {width}, {height}, {-1 if transparent is None else transparent}, {symbol}}},')
    lines.append("")
    lines.append("// Name, width, height, palette index drawn transparent (-1: none), pixels.")
    lines.append("constexpr PictureData kPictures[] = {")
    lines.extend(entries)
    lines.append("};")
    return ("\n".join(lines) + "\n").encode()


def icons():
    """File name to bytes, the program icon for desktop installation."""
    icon = app_icon()
    result = {f"velorin-{16 * f}.png": png(scaled(icon, f), transparent=NAVY) for f in (1, 2, 3, 4, 8, 16)}
    result["velorin.svg"] = svg(icon, NAVY).encode()
    return result


def write_all(directory, files):
    os.makedirs(directory, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(directory, name), "wb") as out:
            out.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.dirname(os.path.abspath(__file__)))
    args = parser.parse_args()
    write_all(os.path.join(args.out, "images"), pictures())
    write_all(args.out, {"pictures_data.inc": cpp_data()})
    write_all(os.path.join(args.out, "icons"), icons())


if __name__ == "__main__":
    main()
