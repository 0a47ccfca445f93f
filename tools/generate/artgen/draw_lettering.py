#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Draws the lettering pictures: the title logo, the game-over lettering, the high-score
heading, the credits line, the notices and the studio's signature."""

import math

from canvas import (Canvas, block_mask, curve_points, ellipse_mask, gradient, outline,
                    polygon_mask, shade, shift, stroke_mask)
import fonts

STUDIO = "NINECELL SOFTWORKS"

FIRE = [92, 68, 44, 43, 42, 41, 40]
GOLD = [92, 68, 44, 116, 188]


def raised_letters(c, face, top, bottom, ramp, light, dark, depth, side, rim, outline_colour):
    """Paints block letters: a vertical ramp on the face, light top-left and dark bottom-right
    edges, a solid side extruded down and to the right, and an outline round it all."""
    body = set(face)
    sides = set()
    for d in range(1, depth + 1):
        sides |= shift(face, d, d)
    sides -= face
    body |= sides
    c.paint(sides, side)
    c.paint({(x, y) for x, y in sides if (x + 1, y + 1) not in body}, rim)
    gradient(c, face, top, bottom, ramp)
    c.paint({(x, y) for x, y in face if (x - 1, y) not in face or (x, y - 1) not in face}, light)
    c.paint({(x, y) for x, y in face if ((x + 1, y) not in face or (x, y + 1) not in face) and
             (x - 1, y) in face and (x, y - 1) in face}, dark)
    if outline_colour is not None:
        c.paint(outline(body), outline_colour)
    return body


def draw_title_logo():
    """248 x 40: KWADOX2 in large chamfered block letters, burning from yellow to red."""
    c = Canvas(248, 40)
    text = "KWADOX2"
    cell, spacing = 5, 7
    width = fonts.block_width(text, cell, spacing)
    x = (248 - width - 4) // 2 + 1
    face = block_mask(x, 1, text, cell, spacing)
    raised_letters(c, face, 1, 35, FIRE, 15, 112, 3, 184, 176, 16)
    return c


def draw_game_over():
    """78 x 59: GAME over OVER, tall block letters in fire colours."""
    c = Canvas(78, 59)
    for line, y in (("GAME", 1), ("OVER", 32)):
        width = fonts.block_width(line, 3, 3)
        x = (78 - width - 2) // 2 + 1
        face = block_mask(x, y, line, 3, 3, 26 / 7)
        raised_letters(c, face, y, y + 25, FIRE, 15, 112, 0, 0, 0, 16)
    return c


def draw_high_scores_title():
    """182 x 15: the heading of the high-score display, gold letters between two stars."""
    c = Canvas(182, 15)
    text = "HALL OF FAME"
    width = fonts.block_width(text, 2, 3)
    x = (182 - width) // 2
    face = block_mask(x, 0, text, 2, 3, 13 / 7)
    shadow = shift(face, 1, 1) | shift(face, 2, 2)
    c.paint(shadow - face, 22)
    raised_letters(c, face, 0, 13, GOLD, 92, 188, 0, 0, 0, None)
    c.paint(outline(face, diagonal=False) - shadow, 188)
    for sx in (x - 16, x + width + 6):
        star(c, sx + 5, 6)
    return c


def star(c, cx, cy):
    """A small five-pointed gold star, 11 x 11."""
    points = []
    for i in range(10):
        angle = -math.pi / 2 + math.pi * i / 5
        r = 5.4 if i % 2 == 0 else 2.3
        points.append((cx + 0.5 + math.cos(angle) * r, cy + 0.5 + math.sin(angle) * r))
    mask = polygon_mask(points)
    shade(c, mask, [92, 68, 44, 116], dithered=False)
    c.paint(outline(mask, diagonal=False), 188)


def draw_credits():
    """291 x 5: one line of small capitals; only its shape is used. The game draws it with a
    shadow one pixel to the right, so the letters stand two pixels apart."""
    c = Canvas(291, 5)
    text = "KWADOX2 - CODE, ART AND MUSIC: " + STUDIO + " \u00a9 1996"
    width = fonts.text_width(fonts.SMALL, text, 2)
    c.text(fonts.SMALL, (290 - width) // 2, 0, text, 15, spacing=2)
    return c


NOTICES = [
    ("KWADOX2 VERSION 1.0   \u00a9 1996 " + STUDIO + ".  THIS IS FREE SOFTWARE.", 26),
    ("SHARE IT AND CHANGE IT UNDER THE GNU GPL, VERSION 2 OR LATER.  NO WARRANTY.", 24),
    ("NO CUBE WAS HARMED IN THE MAKING OF THIS GAME.   PRESS ANY KEY TO GO ON.", 22),
]


def draw_notice():
    """318 x 17: three centred lines of small print."""
    c = Canvas(318, 17)
    for row, (text, colour) in enumerate(NOTICES):
        width = fonts.text_width(fonts.SMALL, text)
        if width > 318:
            raise ValueError("notice line too long: %d" % width)
        c.text(fonts.SMALL, (318 - width) // 2, row * 6, text, colour)
    return c


# The hand-written "Ninecell": pen strokes in units of the letters' x-height, x along the word
# and y upwards from the baseline (capitals and loops reach 2.35), then the dot of the i.
SCRIPT_STROKES = [
    [(0.1, 0.0), (0.25, 1.2), (0.42, 2.2), (0.6, 1.4), (0.95, 0.3), (1.1, 0.0), (1.2, 0.9),
     (1.35, 2.2), (1.45, 2.35)],
    [(1.35, 0.2), (1.6, 0.95), (1.62, 0.2), (1.75, 0.0), (1.95, 0.25), (2.1, 0.95),
     (2.15, 0.0), (2.25, 0.7), (2.45, 1.0), (2.62, 0.75), (2.62, 0.15), (2.75, 0.0),
     (2.95, 0.3), (3.2, 0.5), (3.3, 0.85), (3.15, 1.0), (2.98, 0.7), (3.0, 0.2), (3.25, 0.0),
     (3.55, 0.3), (3.85, 0.95), (3.7, 1.0), (3.55, 0.7), (3.6, 0.15), (3.85, 0.0), (4.15, 0.3),
     (4.4, 0.5), (4.5, 0.85), (4.35, 1.0), (4.18, 0.7), (4.2, 0.2), (4.45, 0.0), (4.75, 0.35),
     (5.05, 1.3), (5.2, 2.1), (5.05, 2.35), (4.9, 2.0), (4.85, 1.2), (4.85, 0.3), (5.0, 0.0),
     (5.3, 0.3), (5.6, 1.3), (5.75, 2.1), (5.6, 2.35), (5.45, 2.0), (5.4, 1.2), (5.4, 0.3),
     (5.55, 0.0), (5.85, 0.25), (6.1, 0.6)],
]
SCRIPT_DOTS = [(1.85, 1.45)]


def script_place(x0, baseline, x_unit, y_unit, slant):
    def place(p):
        return (x0 + p[0] * x_unit + p[1] * slant * y_unit, baseline - p[1] * y_unit)
    return ([[place(p) for p in stroke] for stroke in SCRIPT_STROKES],
            [place(p) for p in SCRIPT_DOTS])


def draw_signature():
    """107 x 76: the studio's signature in flowing ink with a flourish, and its name."""
    c = Canvas(107, 76)
    strokes, dots = script_place(4, 36, 15.0, 10.0, 0.3)
    ink = set()
    for stroke in strokes:
        ink |= stroke_mask(curve_points(stroke, 10), 1.1)
    for x, y in dots:
        ink |= ellipse_mask(x, y, 1.9, 1.9)
    swoosh = [(4, 50), (30, 47.5), (60, 46), (88, 45), (101, 42), (96, 40.5), (80, 43)]
    ink |= stroke_mask(curve_points(swoosh, 10), 1.0)
    ink = {(x, y) for x, y in ink if 0 <= x < 107 and 0 <= y < 76}
    c.paint(shift(ink, 1, 1) - ink, 104)
    gradient(c, ink, 8, 52, [15, 80, 56, 9])
    small = "SOFTWORKS"
    width = fonts.text_width(fonts.TEXT, small, 2)
    x = (107 - width) // 2
    c.text(fonts.TEXT, x, 58, small, 80, shadow=(104, 1, 1), spacing=2)
    return c


def main():
    draw_title_logo().save("title_logo.png")
    draw_game_over().save("game_over.png")
    draw_high_scores_title().save("high_scores_title.png")
    draw_credits().save("credits.png")
    draw_notice().save("notice.png")
    draw_signature().save("signature.png")


if __name__ == "__main__":
    main()
