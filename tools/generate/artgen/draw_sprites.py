#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Draws the heart icon and the large splat with its cry."""

import math

from canvas import (Canvas, edge, ellipse_mask, outline, polygon_mask, shade, sphere_shade,
                    text_mask)
import fonts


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


def draw_yell_burst():
    """15 x 12: a large burst with a short cry in yellow."""
    c = Canvas(15, 12)
    burst = star_mask(15, 12, 9, 0.58, 0.1) | ellipse_mask(7.5, 6.0, 6.2, 4.6)
    burst = {(x, y) for x, y in burst if 0 <= x < 15 and 0 <= y < 12}
    shade(c, burst, [42, 248, 40, 249], bias=-0.1)
    c.paint(edge(burst, diagonal=True), 112)
    letters = text_mask(fonts.SMALL, 2, 3, "EEK")
    c.paint(outline(letters, diagonal=True) & burst, 112)
    c.paint(letters, 44)
    return c


def main():
    draw_heart().save("save_icon.png")
    draw_yell_burst().save("splat_yell.png")


if __name__ == "__main__":
    main()
