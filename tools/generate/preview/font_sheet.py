# SPDX-License-Identifier: GPL-2.0-or-later
"""Renders the built-in font's glyph maps for a look at them: a sheet of every glyph and a page
of sample lines in the colour pairs the game draws with, over the backgrounds they appear on.

    python3 tools/generate/preview/font_sheet.py assets/font/glyphs.txt PREFIX

writes PREFIX-glyphs.png (8x) and PREFIX-text.png and PREFIX-styles.png (4x).
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "convert", "textdata"))

from convert_font import parse_font  # noqa: E402
from png_image import Canvas  # noqa: E402

SAMPLES = [
    "KWADOX2 Kill Alive Task 0123456789",
    "P\xa9\xa1li\xa8 \x91lu\x9fou\x87k\x98 k\x96\xa4 \xa0p\xa9l \x87\x82\xa2\xa3",
    "\x80\x85\x86\x89\x8f\x90\x92\x95\x97\x9b\x9d\x9e\xa5\xa6 \x83\x88 \xa1\x98\xa4",
    "Score : 1234567  Lines  : 89",
    "Level  : God Mode  What...?",
    "Fulfill your quota  BONUS ROUND!",
    "Destroy all rocks  Survive cubes",
    "Kill lemmings  Save lemmings",
    "The quick brown fox jumps over",
    "the lazy dog (\"yes\", 'no') - ok?",
    "ZEBRA QUIZ VOW MAXIMUM JIGSAW",
]

WIDTH = 248

# (body colour, shadow colour, background colour) pairs used on the game's screens.
STYLES = [(14, 0, 7), (15, 0, 7), (15, 8, 7), (14, 1, 7), (14, 1, 0), (15, 4, 0), (14, 9, 16),
          (0, 14, 28), (4, 14, 28), (24, 19, 0)]
STYLE_TEXT = "Task 17  Fulfill your quota  \x92lut\x98 \x9eidi\x87"


def draw_glyph(canvas, x, y, glyph, body, shadow):
    if glyph.rows is None:
        return
    for row, values in enumerate(glyph.rows):
        for column, value in enumerate(values):
            if value:
                canvas.put(x + column, y + row, body if value == 1 else shadow)


def draw_text(canvas, x, y, text, font, body, shadow):
    for ch in text:
        glyph = font.get(ord(ch))
        if glyph is not None:
            draw_glyph(canvas, x, y, glyph, body, shadow)
            x += glyph.width
    return x


def glyph_sheet(font, height, path):
    shown = [g for g in sorted(font.values(), key=lambda g: g.code) if g.rows is not None]
    per_row = 12
    rows = (len(shown) + per_row - 1) // per_row
    canvas = Canvas(per_row * 12 + 2, rows * (height + 3) + 2, 7)
    for index, glyph in enumerate(shown):
        x = 2 + (index % per_row) * 12
        y = 2 + (index // per_row) * (height + 3)
        canvas.fill(x - 1, y - 1, x + glyph.width - 1, y + height, 16)
        canvas.fill(x + glyph.width - 1, y - 1, x + glyph.width - 1, y + height, 18)
        draw_glyph(canvas, x, y, glyph, 15, 8)
    canvas.save(path, 8)


def text_page(font, height, path):
    line = height + 4
    canvas = Canvas(WIDTH, len(SAMPLES) * 2 * line + 2, 7)
    y = 2
    for text in SAMPLES:
        for background, body, shadow in ((7, 15, 8), (16, 14, 0)):
            canvas.fill(0, y - 2, WIDTH - 1, y + line - 3, background)
            draw_text(canvas, 4, y, text, font, body, shadow)
            y += line
    canvas.save(path, 4)


def style_page(font, height, path):
    line = height + 4
    canvas = Canvas(WIDTH, len(STYLES) * line + 2, 7)
    y = 2
    for body, shadow, background in STYLES:
        canvas.fill(0, y - 2, WIDTH - 1, y + line - 3, background)
        draw_text(canvas, 4, y, STYLE_TEXT, font, body, shadow)
        y += line
    canvas.save(path, 4)


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: font_sheet.py glyphs.txt PREFIX")
    height, glyphs = parse_font(argv[1])
    font = {glyph.code: glyph for glyph in glyphs}
    glyph_sheet(font, height, argv[2] + "-glyphs.png")
    text_page(font, height, argv[2] + "-text.png")
    style_page(font, height, argv[2] + "-styles.png")


if __name__ == "__main__":
    main(sys.argv)
