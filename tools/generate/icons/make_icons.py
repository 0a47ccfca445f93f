# SPDX-License-Identifier: GPL-2.0-or-later
"""Draws the program's icon from the game's own art and writes it in the sizes a desktop asks
for: a lemming on a red piece at the bottom of the well, a yellow piece falling towards it.

    make_icons.py PALETTE LEMMING_PIX OUTPUT_FOLDER SIZE...
    make_icons.py --window-icon PALETTE LEMMING_PIX SOURCE SIZE

writes OUTPUT_FOLDER/SIZExSIZE/apps/kwadox2.png for each size (the hicolor theme's layout), or
the window's icon at one size as a C++ source defining the RGBA bytes that
hosts/sdl/window_icon.h declares. The icon is drawn once at 32 x 32 pixels of the game and
resampled to each size by area: whole multiples stay crisp, other sizes are averaged.
"""

import os
import sys

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(TOOLS, "convert", "pictures"))
sys.path.insert(0, os.path.join(TOOLS, "convert", "textdata"))
import cpp_source  # noqa: E402
import picture_source  # noqa: E402
import png_file  # noqa: E402

SIDE = 32
CELL_WIDTH, CELL_HEIGHT = 9, 8  # a cube of the well
LEFT = 2  # three cells, 27 pixels, centred
OUTLINE = 16  # black, around everything that stands on the desktop

# Pieces by cell (column, row of 8-pixel rows from the top), with their colour: a cube of
# colour v has a frame of v and a face of v + 8, as the well draws it.
RED, YELLOW = 4, 6
FALLING_T = [(0, 0), (1, 0), (2, 0), (1, 1)]
LANDED_J = [(0, 0), (1, 0), (2, 0), (2, -1)]
TOP, BOTTOM = 1, 23  # y of the falling piece's top row and of the landed piece's bottom row


def cube(canvas, x, y, colour):
    for dy in range(CELL_HEIGHT):
        for dx in range(CELL_WIDTH):
            inner = 0 < dx < CELL_WIDTH - 1 and 0 < dy < CELL_HEIGHT - 1
            canvas[y + dy][x + dx] = colour + 8 if inner else colour


def sprite(canvas, x, y, frame):
    _, _, rows = frame
    for dy, row in enumerate(rows):
        for dx, index in enumerate(row):
            if index != 0:
                canvas[y + dy][x + dx] = index


def outline(canvas):
    """A one-pixel black edge around every drawn pixel, on the transparent side."""
    drawn = [[index is not None for index in row] for row in canvas]
    for y in range(SIDE):
        for x in range(SIDE):
            if drawn[y][x]:
                continue
            near = any(0 <= y + dy < SIDE and 0 <= x + dx < SIDE and drawn[y + dy][x + dx]
                       for dy in (-1, 0, 1) for dx in (-1, 0, 1))
            if near:
                canvas[y][x] = OUTLINE


def draw(lemming):
    """The icon as rows of palette indices, None where it is transparent."""
    canvas = [[None] * SIDE for _ in range(SIDE)]
    for column, row in FALLING_T:
        cube(canvas, LEFT + CELL_WIDTH * column, TOP + CELL_HEIGHT * row, YELLOW)
    for column, row in LANDED_J:
        cube(canvas, LEFT + CELL_WIDTH * column, BOTTOM + CELL_HEIGHT * row, RED)
    width, height, _ = lemming
    sprite(canvas, LEFT + (CELL_WIDTH - width) // 2, BOTTOM - height, lemming)
    outline(canvas)
    return canvas


def to_rgba(canvas, palette):
    rgb = picture_source.to_rgb8(palette)
    return [[(0, 0, 0, 0) if index is None else rgb[index] + (255,) for index in row]
            for row in canvas]


def resample(pixels, size):
    """`pixels` (SIDE x SIDE) at size x size, each pixel the area-weighted mean of the source
    pixels it covers (colours weighted by their opacity)."""
    def spans(i):
        start, end = i * SIDE / size, (i + 1) * SIDE / size
        return [(j, min(end, j + 1) - max(start, j)) for j in range(int(start), SIDE)
                if j < end and min(end, j + 1) > max(start, j)]

    out = []
    for y in range(size):
        row = []
        for x in range(size):
            totals = [0.0, 0.0, 0.0, 0.0]
            for sy, wy in spans(y):
                for sx, wx in spans(x):
                    r, g, b, a = pixels[sy][sx]
                    weight = wx * wy * a / 255
                    totals[0] += r * weight
                    totals[1] += g * weight
                    totals[2] += b * weight
                    totals[3] += wx * wy * a
            area = (SIDE / size) ** 2
            alpha = totals[3] / area
            opacity = alpha / 255 * area
            colour = [round(c / opacity) if opacity else 0 for c in totals[:3]]
            row.append(tuple(min(255, c) for c in colour) + (round(alpha),))
        out.append(row)
    return out


def drawn_icon(palette_path, lemming_path):
    palette = picture_source.load_palette(palette_path)
    lemming = picture_source.load_frames(lemming_path, palette)[0]
    return to_rgba(draw(lemming), palette)


def write_icons(palette_path, lemming_path, folder, sizes):
    pixels = drawn_icon(palette_path, lemming_path)
    for size in sizes:
        target = os.path.join(folder, f"{size}x{size}", "apps")
        os.makedirs(target, exist_ok=True)
        png_file.write_rgba(os.path.join(target, "kwadox2.png"), resample(pixels, size))


def write_window_icon(palette_path, lemming_path, path, size):
    rows = resample(drawn_icon(palette_path, lemming_path), size)
    data = bytes(c for row in rows for rgba in row for c in rgba)
    # The drawn icons' folder may not be made yet: the two are drawn by commands of their own.
    os.makedirs(os.path.dirname(path), exist_ok=True)
    cpp_source.write_source(path, "make_icons.py", [palette_path, lemming_path],
                            "hosts/sdl/window_icon.h",
                            [cpp_source.byte_array("kWindowIconPixels", data, True)])


USAGE = ("usage: make_icons.py PALETTE LEMMING_PIX OUTPUT_FOLDER SIZE...\n"
         "       make_icons.py --window-icon PALETTE LEMMING_PIX SOURCE SIZE")

if __name__ == "__main__":
    if len(sys.argv) == 6 and sys.argv[1] == "--window-icon":
        write_window_icon(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]))
    elif len(sys.argv) >= 5 and not sys.argv[1].startswith("-"):
        write_icons(sys.argv[1], sys.argv[2], sys.argv[3], [int(s) for s in sys.argv[4:]])
    else:
        sys.exit(USAGE)
