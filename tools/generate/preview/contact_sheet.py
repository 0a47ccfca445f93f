#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Writes one PNG showing every picture of the catalogue, scaled, named, on a neutral ground.

usage: contact_sheet.py CATALOGUE PALETTE OUTPUT.png [SCALE]

Transparent pixels (colour 0) show the ground; opaque black (16) stays black, so outlines and
holes can be told apart.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "artgen"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "convert", "pictures"))

import fonts  # noqa: E402
import picture_source  # noqa: E402
import png_file  # noqa: E402

GROUND = (92, 110, 104)
LABEL = (250, 250, 240)
SHEET_WIDTH = 1500
GAP = 16


def label_rows(text, scale):
    glyph_rows = [[False] * max(1, fonts.text_width(fonts.SMALL, text)) for _ in range(5)]
    x = 0
    for char in text:
        rows = fonts.glyph(fonts.SMALL, char)
        for j, row in enumerate(rows):
            for i, c in enumerate(row):
                if c == "#":
                    glyph_rows[j][x + i] = True
        x += len(rows[0]) + 1
    return [[v for v in row for _ in range(scale)] for row in glyph_rows for _ in range(scale)]


def main(argv):
    if len(argv) not in (4, 5):
        sys.stderr.write(__doc__)
        return 2
    catalogue, palette_path, output = argv[1:4]
    scale = int(argv[4]) if len(argv) == 5 else 4
    palette = picture_source.to_rgb8(picture_source.load_palette(palette_path))
    pictures = picture_source.load_catalogue(catalogue, picture_source.load_palette(palette_path))
    tiles = []
    for name, index, (width, height, rows) in pictures:
        title = name if index is None else "%s[%d]" % (name, index)
        title = "%s %dX%d" % (title.upper(), width, height)
        tiles.append((label_rows(title, 2), width * scale, height * scale, rows))
    placed = []
    x = y = GAP
    row_height = 0
    for label, w, h, rows in tiles:
        tile_w = max(w, len(label[0]))
        tile_h = len(label) + 4 + h
        if x + tile_w > SHEET_WIDTH - GAP and x > GAP:
            x = GAP
            y += row_height + GAP
            row_height = 0
        placed.append((x, y, label, w, h, rows))
        x += tile_w + GAP
        row_height = max(row_height, tile_h)
    sheet_h = y + row_height + GAP
    sheet = [[GROUND] * SHEET_WIDTH for _ in range(sheet_h)]
    for x, y, label, w, h, rows in placed:
        for j, row in enumerate(label):
            for i, on in enumerate(row):
                if on:
                    sheet[y + j][x + i] = LABEL
        top = y + len(label) + 4
        for j in range(h):
            src = rows[j // scale]
            line = sheet[top + j]
            for i in range(w):
                value = src[i // scale]
                if value:
                    line[x + i] = palette[value]
    png_file.write_rgb(output, sheet)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
