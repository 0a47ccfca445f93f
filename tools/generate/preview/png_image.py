# SPDX-License-Identifier: GPL-2.0-or-later
"""A tiny indexed-colour canvas saved as an RGB PNG (standard library only)."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "convert", "pictures"))

import png_file  # noqa: E402

# The colours the previews use, as 6-bit VGA DAC values: the 16 EGA colours and the grey ramp.
EGA = [(0, 0, 0), (0, 0, 42), (0, 42, 0), (0, 42, 42), (42, 0, 0), (42, 0, 42), (42, 21, 0),
       (42, 42, 42), (21, 21, 21), (21, 21, 63), (21, 63, 21), (21, 63, 63), (63, 21, 21),
       (63, 21, 63), (63, 63, 21), (63, 63, 63)]
GREYS = [0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63]
PALETTE = EGA + [(g, g, g) for g in GREYS]


class Canvas:
    def __init__(self, width, height, colour=0):
        self.width = width
        self.height = height
        self.pixels = bytearray([colour]) * (width * height)

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y * self.width + x] = colour

    def fill(self, x1, y1, x2, y2, colour):
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                self.put(x, y, colour)

    def save(self, path, scale):
        rows = []
        for y in range(self.height):
            line = []
            for x in range(self.width):
                r, g, b = PALETTE[self.pixels[y * self.width + x]]
                line += [(r * 255 // 63, g * 255 // 63, b * 255 // 63)] * scale
            rows.extend([line] * scale)
        png_file.write_rgb(path, rows)
