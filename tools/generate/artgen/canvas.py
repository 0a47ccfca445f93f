# SPDX-License-Identifier: GPL-2.0-or-later
"""A paletted canvas and the drawing operations our picture generators share.

Coordinates are pixels, x to the right and y downwards; rectangles take two inclusive corners.
Shapes are built as masks (sets of (x, y)) so that they can be filled, shaded, outlined and
given shadows before they are painted.
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
sys.path.insert(0, os.path.join(ROOT, "tools", "convert", "pictures"))

import fonts  # noqa: E402
import picture_source  # noqa: E402
import png_file  # noqa: E402

PALETTE = picture_source.load_palette(os.path.join(ROOT, "assets", "palette", "game_palette.txt"))
PICTURES = os.path.join(ROOT, "assets", "pictures")

BAYER4 = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def dither(x, y, fraction):
    """True where an ordered dither of the given coverage (0..1) sets a pixel."""
    return (BAYER4[y & 3][x & 3] + 0.5) / 16 < fraction


class Canvas:
    def __init__(self, width, height, fill=0):
        self.width = width
        self.height = height
        self.pixels = [[fill] * width for _ in range(height)]

    def inside(self, x, y):
        return 0 <= x < self.width and 0 <= y < self.height

    def put(self, x, y, colour):
        if self.inside(x, y):
            self.pixels[y][x] = colour

    def get(self, x, y):
        return self.pixels[y][x] if self.inside(x, y) else None

    def rect(self, x1, y1, x2, y2, colour):
        for y in range(min(y1, y2), max(y1, y2) + 1):
            for x in range(min(x1, x2), max(x1, x2) + 1):
                self.put(x, y, colour)

    def hline(self, x1, y, x2, colour):
        self.rect(x1, y, x2, y, colour)

    def vline(self, x, y1, y2, colour):
        self.rect(x, y1, x, y2, colour)

    def bevel(self, x1, y1, x2, y2, top_left, bottom_right, corners=True):
        """A one-pixel frame: top and left in one colour, bottom and right in the other."""
        self.hline(x1, y1, x2 - 1, top_left)
        self.vline(x1, y1, y2 - 1, top_left)
        self.hline(x1 + 1, y2, x2, bottom_right)
        self.vline(x2, y1 + 1, y2, bottom_right)
        if not corners:
            for x, y in ((x1, y1), (x2, y1), (x1, y2), (x2, y2)):
                self.put(x, y, 0)

    def paint(self, mask, colour):
        """Paints a mask in one colour, or with colour(x, y) when colour is callable."""
        for x, y in mask:
            self.put(x, y, colour(x, y) if callable(colour) else colour)

    def blit(self, rows, x, y, transparent=True):
        for j, row in enumerate(rows):
            for i, value in enumerate(row):
                if value or not transparent:
                    self.put(x + i, y + j, value)

    def crop(self, x, y, width, height):
        return [self.pixels[y + j][x:x + width] for j in range(height)]

    def text(self, font, x, y, text, colour, shadow=None, spacing=1):
        """Draws text; shadow is (colour, dx, dy) or None. Returns the drawn width."""
        mask = text_mask(font, x, y, text, spacing)
        if shadow is not None:
            self.paint(shift(mask, shadow[1], shadow[2]) - mask, shadow[0])
        self.paint(mask, colour)
        return fonts.text_width(font, text, spacing)

    def game_text(self, x, y, text, colour, shade_colour=None):
        """Draws text in the game's own font: its body in one colour, its shading pixels in
        another (or not at all). Returns the width."""
        for px, py, kind in fonts.game_text_pixels(x, y, text):
            if kind == "#":
                self.put(px, py, colour)
            elif shade_colour is not None:
                self.put(px, py, shade_colour)
        return fonts.game_text_width(text)

    def save(self, name):
        path = os.path.join(PICTURES, name)
        png_file.write_indexed(path, self.pixels, picture_source.to_rgb8(PALETTE))
        return path


def text_mask(font, x, y, text, spacing=1):
    mask = set()
    cx = x
    for char in text:
        rows = fonts.glyph(font, char)
        for j, row in enumerate(rows):
            for i, c in enumerate(row):
                if c == "#":
                    mask.add((cx + i, y + j))
        cx += len(rows[0]) + spacing
    return mask


def game_text_mask(x, y, text):
    """The body pixels of text in the game's own font."""
    return {(px, py) for px, py, kind in fonts.game_text_pixels(x, y, text) if kind == "#"}


def block_mask(x, y, text, cell, spacing, cell_height=None):
    """The pixels of text in the block font, cells cell wide and cell_height (default cell,
    may be fractional) high."""
    mask = set()
    cx = x
    rows_span = fonts.block_cells(cell_height or cell, 7)
    for char in text:
        rows = fonts.glyph(fonts.BLOCK, char)
        for (top, height), row in zip(rows_span, rows):
            for i, code in enumerate(row):
                for v in range(height):
                    for u in range(cell):
                        if fonts.block_cell(code, u, v, cell, height):
                            mask.add((cx + i * cell + u, y + top + v))
        cx += len(rows[0]) * cell + spacing
    return mask


def shift(mask, dx, dy):
    return {(x + dx, y + dy) for x, y in mask}


def rect_mask(x1, y1, x2, y2):
    return {(x, y) for y in range(y1, y2 + 1) for x in range(x1, x2 + 1)}


def ellipse_mask(cx, cy, rx, ry):
    """Pixels whose centres lie inside the ellipse (centre and radii may be fractional)."""
    mask = set()
    for y in range(int(math.floor(cy - ry)), int(math.ceil(cy + ry)) + 1):
        for x in range(int(math.floor(cx - rx)), int(math.ceil(cx + rx)) + 1):
            if ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1.0:
                mask.add((x, y))
    return mask


def polygon_mask(points):
    """Pixels whose centres lie inside the polygon (even-odd rule)."""
    mask = set()
    ys = [p[1] for p in points]
    for y in range(int(math.floor(min(ys))), int(math.ceil(max(ys))) + 1):
        sy = y + 0.5
        crossings = []
        for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
            if (y1 <= sy < y2) or (y2 <= sy < y1):
                crossings.append(x1 + (sy - y1) * (x2 - x1) / (y2 - y1))
        crossings.sort()
        for a, b in zip(crossings[::2], crossings[1::2]):
            for x in range(int(math.ceil(a - 0.5)), int(math.floor(b - 0.5)) + 1):
                mask.add((x, y))
    return mask


def line_mask(x1, y1, x2, y2, radius):
    """A thick line with round ends: pixel centres within radius of the segment."""
    mask = set()
    dx, dy = x2 - x1, y2 - y1
    length2 = dx * dx + dy * dy
    for y in range(int(math.floor(min(y1, y2) - radius)), int(math.ceil(max(y1, y2) + radius)) + 1):
        for x in range(int(math.floor(min(x1, x2) - radius)),
                       int(math.ceil(max(x1, x2) + radius)) + 1):
            px, py = x + 0.5, y + 0.5
            t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - x1) * dx + (py - y1) * dy) /
                                                        length2))
            if (px - x1 - t * dx) ** 2 + (py - y1 - t * dy) ** 2 <= radius * radius:
                mask.add((x, y))
    return mask


def curve_points(points, steps=12):
    """A smooth Catmull-Rom curve through the points."""
    out = []
    padded = [points[0]] + points + [points[-1]]
    for i in range(1, len(padded) - 2):
        p0, p1, p2, p3 = padded[i - 1:i + 3]
        for s in range(steps):
            t = s / steps
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * (2 * p1[k] + (-p0[k] + p2[k]) * t +
                                    (2 * p0[k] - 5 * p1[k] + 4 * p2[k] - p3[k]) * t2 +
                                    (-p0[k] + 3 * p1[k] - 3 * p2[k] + p3[k]) * t3)
                             for k in range(2)))
    out.append(points[-1])
    return out


def stroke_mask(points, radius):
    mask = set()
    for a, b in zip(points, points[1:]):
        mask |= line_mask(a[0], a[1], b[0], b[1], radius)
    return mask


NEIGHBOURS4 = ((1, 0), (-1, 0), (0, 1), (0, -1))
NEIGHBOURS8 = NEIGHBOURS4 + ((1, 1), (1, -1), (-1, 1), (-1, -1))


def outline(mask, diagonal=True):
    """The pixels just outside a mask."""
    steps = NEIGHBOURS8 if diagonal else NEIGHBOURS4
    return {(x + dx, y + dy) for x, y in mask for dx, dy in steps} - mask


def edge(mask, diagonal=False):
    """The pixels of a mask that touch its outside."""
    steps = NEIGHBOURS8 if diagonal else NEIGHBOURS4
    return {(x, y) for x, y in mask if any((x + dx, y + dy) not in mask for dx, dy in steps)}


def grow(mask, diagonal=True):
    return mask | outline(mask, diagonal)


def lit_fraction(mask):
    """For every pixel, how far it lies from the lit (top-left) side: 0 at the lit edge, 1 at
    the shaded (bottom-right) edge, so that a ramp gives a shape light from the top left."""
    result = {}
    for x, y in mask:
        toward = 0
        while (x - toward - 1, y - toward - 1) in mask:
            toward += 1
        away = 0
        while (x + away + 1, y + away + 1) in mask:
            away += 1
        result[(x, y)] = (toward + 0.5) / (toward + away + 1)
    return result


def shade(canvas, mask, ramp, bias=0.0, dithered=True):
    """Paints a mask with a ramp of colours (light first), lit from the top left."""
    fractions = lit_fraction(mask)
    steps = len(ramp)
    for (x, y), t in fractions.items():
        level = min(max(t + bias, 0.0), 0.999) * steps
        index = int(level)
        if dithered and index + 1 < steps and dither(x, y, level - index - 0.5):
            index += 1
        canvas.put(x, y, ramp[index])


def sphere_shade(canvas, mask, cx, cy, rx, ry, ramp, light=(-0.55, -0.65)):
    """Shades a mask as if it were an ellipsoid around (cx, cy), lit from the top left."""
    lx, ly = light
    lz = math.sqrt(max(0.0, 1 - lx * lx - ly * ly))
    steps = len(ramp)
    for x, y in mask:
        nx = (x + 0.5 - cx) / rx
        ny = (y + 0.5 - cy) / ry
        nz = math.sqrt(max(0.0, 1 - nx * nx - ny * ny))
        brightness = max(0.0, nx * lx + ny * ly + nz * lz)
        level = (1 - brightness) * steps
        index = min(int(level), steps - 1)
        canvas.put(x, y, ramp[index])


def gradient(canvas, mask, y_top, y_bottom, ramp, dithered=True):
    """Paints a mask with a vertical ramp from y_top to y_bottom, dithered between steps."""
    span = max(1, y_bottom - y_top)
    steps = len(ramp)
    for x, y in mask:
        level = min(max((y - y_top) / span, 0.0), 0.999) * (steps - 1)
        index = int(level)
        if dithered and index + 1 < steps and dither(x, y, level - index):
            index += 1
        canvas.put(x, y, ramp[index])
