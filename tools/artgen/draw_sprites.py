#!/usr/bin/env python3
"""Draws the small sprites: the rock cell, the heart icon and the three splats."""

import math

from canvas import (Canvas, edge, ellipse_mask, outline, polygon_mask, rect_mask, shade,
                    sphere_shade, text_mask)
import fonts


def draw_rock():
    """A boulder filling one 9 x 8 cell, lit from the top left, with a crack."""
    c = Canvas(9, 8)
    body = rect_mask(0, 0, 8, 7) - {(0, 0), (8, 0), (0, 7), (8, 7), (1, 0), (0, 1), (7, 7)}
    shade(c, body, [163, 162, 138, 234, 210], bias=-0.05)
    c.paint(edge(body) & {(x, y) for x, y in body if x + y >= 8}, 186)
    for x, y in ((2, 1), (3, 1), (1, 2)):
        c.put(x, y, 91)
    for x, y in ((5, 2), (4, 3), (4, 4), (5, 5)):
        c.put(x, y, 186)
    c.put(6, 5, 210)
    return c


def draw_heart():
    """The heart of the save-the-lemmings goal, 17 x 14, with a dark rim."""
    c = Canvas(17, 14)
    mask = ellipse_mask(4.6, 4.4, 4.4, 4.3) | ellipse_mask(12.4, 4.4, 4.4, 4.3)
    mask |= polygon_mask([(0.4, 5.0), (16.6, 5.0), (8.5, 13.9)])
    mask = {(x, y) for x, y in mask if 0 <= x < 17 and 0 <= y < 14}
    sphere_shade(c, mask, 8.0, 5.5, 10.0, 9.0, [88, 64, 40, 255, 249, 112])
    c.paint(edge(mask, diagonal=True), 184)
    for x, y in ((3, 2), (4, 2), (2, 3), (3, 3), (2, 4)):
        c.put(x, y, 15)
    c.put(5, 2, 88)
    c.put(2, 5, 88)
    return c


def star_mask(width, height, spikes, inner, phase=0.0):
    cx, cy = width / 2, height / 2
    points = []
    for i in range(spikes * 2):
        angle = math.pi * i / spikes + phase
        scale = 1.0 if i % 2 == 0 else inner
        points.append((cx + math.cos(angle) * (width / 2) * scale,
                       cy + math.sin(angle) * (height / 2) * scale))
    return polygon_mask(points)


def draw_cry_burst():
    """13 x 9: a red burst with a short cry in white."""
    c = Canvas(13, 9)
    burst = star_mask(13, 9, 8, 0.62, 0.2) | ellipse_mask(6.5, 4.5, 5.2, 3.6)
    burst = {(x, y) for x, y in burst if 0 <= x < 13 and 0 <= y < 9}
    c.paint(burst, 40)
    c.paint(edge(burst, diagonal=True), 249)
    letters = text_mask(fonts.SMALL, 2, 2, "OW")
    c.paint(outline(letters, diagonal=False) & burst, 112)
    c.paint(letters, 15)
    return c


def draw_splash():
    """12 x 9: a red splash with flying drops."""
    c = Canvas(12, 9)
    body = ellipse_mask(6.0, 5.6, 3.9, 2.6) | ellipse_mask(4.2, 4.6, 2.2, 2.0)
    body |= ellipse_mask(8.3, 4.8, 2.0, 1.8)
    drops = {(1, 2), (10, 1), (11, 2), (2, 8), (9, 8), (6, 1), (0, 5), (11, 6)}
    c.paint(body, 249)
    shade(c, body, [255, 40, 249, 112], dithered=False)
    c.paint(edge(body) & {(x, y) for x, y in body if y >= 6}, 112)
    c.paint(drops, 249)
    for x, y in ((4, 4), (5, 4), (7, 4)):
        c.put(x, y, 88)
    return c


def draw_yell_burst():
    """15 x 12: a large burst with a short cry in yellow."""
    c = Canvas(15, 12)
    burst = star_mask(15, 12, 9, 0.58, 0.1) | ellipse_mask(7.5, 6.0, 6.2, 4.6)
    burst = {(x, y) for x, y in burst if 0 <= x < 15 and 0 <= y < 12}
    shade(c, burst, [42, 248, 40, 249], bias=-0.1)
    c.paint(edge(burst, diagonal=True), 112)
    letters = text_mask(fonts.SMALL, 1, 3, "EEK!")
    c.paint(outline(letters, diagonal=True) & burst, 16)
    c.paint(letters, 44)
    return c


def main():
    draw_rock().save("rock.png")
    draw_heart().save("save_icon.png")
    draw_cry_burst().save("splat_cry.png")
    draw_splash().save("splat_splash.png")
    draw_yell_burst().save("splat_yell.png")


if __name__ == "__main__":
    main()
