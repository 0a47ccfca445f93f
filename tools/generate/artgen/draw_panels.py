#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Draws the panels: the menu's left panel, the side panel with the thermometer and the grave,
the key help of the game screen and the sign over the next-piece box.

The panels are drawn in screen coordinates (ScreenCanvas subtracts the picture's place), so the
numbers below are the ones the game's drawing code uses.
"""

import math
import os

from canvas import (PICTURES, Canvas, block_mask, edge, ellipse_mask, game_text_mask, gradient,
                    line_mask, outline, polygon_mask, rect_mask, shade, shift, sphere_shade,
                    text_mask)
import draw_lettering
import fonts
import picture_source

FACE = 7
WHITE = 15
DARK = 8
BUTTON_LIGHT = 30
BUTTON_DARK = 26


class ScreenCanvas(Canvas):
    """A canvas for a picture drawn at (left, top): it takes screen coordinates."""

    def __init__(self, left, top, width, height, fill=0):
        super().__init__(width, height, fill)
        self.left = left
        self.top = top

    def put(self, x, y, colour):
        super().put(x - self.left, y - self.top, colour)

    def get(self, x, y):
        return super().get(x - self.left, y - self.top)


def etched_box(c, x1, y1, x2, y2, title=None):
    """A group frame cut into the panel: a dark line with a white one below and right of it,
    with an optional title that interrupts the top line."""
    for colour, d in ((WHITE, 1), (DARK, 0)):
        c.hline(x1 + d, y1 + d, x2 + d - 1, colour)
        c.vline(x1 + d, y1 + d, y2 + d - 1, colour)
        c.hline(x1 + d, y2 + d, x2 + d, colour)
        c.vline(x2 + d, y1 + d, y2 + d, colour)
    c.put(x2, y1 + 1, WHITE)
    c.put(x1 + 1, y2, WHITE)
    if title:
        width = fonts.game_text_width(title)
        tx = (x1 + x2) // 2 - width // 2
        c.rect(tx - 2, y1, tx + width + 1, y1 + 1, FACE)
        c.game_text(tx, y1 - 3, title, 1, WHITE)


def sunken(c, x1, y1, x2, y2):
    """A one-pixel frame around a field cut into the panel (dark above, white below)."""
    c.bevel(x1, y1, x2, y2, DARK, WHITE)


def key_button(c, x, y, w, h):
    """A key cap whose frame is exactly what the on-screen button code draws when the button is
    released: colour 30 along the top and left, 26 along the bottom and right; the four corner
    pixels are left to the picture (they are part of the dark rim around the cap)."""
    c.rect(x + 1, y + 1, x + w - 1, y + h - 1, FACE)
    c.vline(x, y + 1, y + h - 1, BUTTON_LIGHT)
    c.put(x + 1, y + 1, BUTTON_LIGHT)
    c.put(x + 1, y + h - 1, BUTTON_LIGHT)
    c.hline(x + 1, y, x + w - 1, BUTTON_LIGHT)
    c.vline(x + w, y + 1, y + h - 1, BUTTON_DARK)
    c.put(x + w - 1, y + 1, BUTTON_DARK)
    c.put(x + w - 1, y + h - 1, BUTTON_DARK)
    c.hline(x + 1, y + h, x + w - 1, BUTTON_DARK)
    rim = outline(rect_mask(x, y, x + w, y + h), diagonal=False)
    c.paint(rim | {(x, y), (x + w, y), (x, y + h), (x + w, y + h)}, 22)


def key_label(c, x, y, w, h, text):
    """A key's name in small capitals, centred on the cap."""
    width = fonts.text_width(fonts.SMALL, text)
    c.text(fonts.SMALL, x + (w - width) // 2 + 1, y + (h - 5) // 2 + 1, text, 16)


def arrow_mask(x, y, direction):
    """A solid arrow, 6 long and 5 across, in the 6 x 6 square at (x, y): a head of three
    columns widening to 5 and a stem 3 thick."""
    shape = set()
    for i in range(6):
        half = i if i < 3 else 1
        for j in range(-half, half + 1):
            shape.add((i, j))
    turn = {"left": lambda i, j: (i, 2 + j), "right": lambda i, j: (5 - i, 2 + j),
            "up": lambda i, j: (2 + j, i), "down": lambda i, j: (2 + j, 5 - i)}[direction]
    return {(x + turn(i, j)[0], y + turn(i, j)[1]) for i, j in shape}


def arrow_button(c, x, y, w, h, direction):
    """An arrow key. The arrow keeps three pixels off the frame on each side, so that the
    button code's one-pixel shift when it is pressed and released leaves no trace."""
    key_button(c, x, y, w, h)
    top = y + 4 if direction in ("left", "right") else y + 3
    c.paint(arrow_mask(x + 4, top, direction), 1)


# ---------------------------------------------------------------- the trophy cup and the podium

def cup(c, cx, top):
    """A gold cup 15 wide, 21 high, its foot centred on column cx."""
    bowl = polygon_mask([(cx - 6.5, top), (cx + 7.5, top), (cx + 6.5, top + 6),
                         (cx + 3.5, top + 10), (cx - 2.5, top + 10), (cx - 5.5, top + 6)])
    bowl |= ellipse_mask(cx + 0.5, top + 6.5, 5.5, 4.5)
    stem = rect_mask(cx - 1, top + 10, cx + 1, top + 14)
    foot = polygon_mask([(cx - 3.5, top + 15), (cx + 4.5, top + 15), (cx + 5.5, top + 19),
                         (cx - 4.5, top + 19)])
    handles = set()
    for side in (-1, 1):
        hx = cx + 0.5 + side * 7.5
        ring = ellipse_mask(hx, top + 4.5, 3.2, 3.6) - ellipse_mask(hx, top + 4.5, 1.6, 2.0)
        handles |= {(x, y) for x, y in ring if (x - cx) * side > 5}
    gold = [92, 68, 44, 116, 188]
    body = bowl | stem | foot | handles
    c.paint(outline(body), 16)
    shade(c, handles, gold[1:], dithered=False)
    sphere_shade(c, bowl, cx + 0.5, top + 3, 8, 9, gold)
    shade(c, stem | foot, gold, dithered=False)
    c.hline(cx - 6, top, cx + 7, 116)
    c.hline(cx - 5, top, cx + 5, 188)
    for x, y in ((cx - 3, top + 2), (cx - 4, top + 3), (cx - 4, top + 4)):
        c.put(x, y, 15)
    return body


def podium(c, x, bottom):
    """Three steps for the places 2, 1 and 3, 33 wide, the middle one 21 high, each with a lit
    top edge and its number, inside one dark rim."""
    steps = [(x, 15, "2", 19), (x + 11, 21, "1", 116), (x + 22, 11, "3", 186)]
    for sx, height, number, colour in steps:
        x1, y1, x2, y2 = sx, bottom - height + 1, sx + 10, bottom
        c.rect(x1, y1, x2, y2, 28)
        c.hline(x1, y1, x2, WHITE)
        c.hline(x1, y1 + 1, x2, 30)
        c.vline(x1, y1 + 1, y2, 29)
        c.vline(x2, y1 + 1, y2, 25)
        width = fonts.game_text_width(number)
        mask = game_text_mask(x1 + (12 - width) // 2, y1 + 2, number)
        c.paint(shift(mask, 1, 1) - mask, WHITE)
        c.paint(mask, colour)
    c.paint(outline(rect_mask(x, bottom - 14, x + 32, bottom) |
                    rect_mask(x + 11, bottom - 20, x + 21, bottom), diagonal=False), 22)


def piece(c, x, y, cells, colour):
    """A piece of the game's cubes (9 x 8 each: frame colour k, inside k + 8) with a shadow
    down and to the right on the panel."""
    mask = set()
    for dx, dy in cells:
        mask |= rect_mask(x + 9 * dx, y + 8 * dy, x + 9 * dx + 8, y + 8 * dy + 7)
    c.paint((shift(mask, 1, 1) | shift(mask, 2, 2)) - mask, DARK)
    for dx, dy in cells:
        cx, cy = x + 9 * dx, y + 8 * dy
        c.rect(cx, cy, cx + 8, cy + 7, colour)
        c.rect(cx + 1, cy + 1, cx + 7, cy + 6, colour + 8)
    return mask


# --------------------------------------------------------------------------------- menu panel

def draw_menu_panel():
    """207 x 189 at (2, 2): the whole left panel of the menu, opaque, so that it replaces
    whatever the high-score display or the game left in its place."""
    c = ScreenCanvas(2, 2, 207, 189, FACE)

    # Title.
    title = "KWADOX2"
    width = fonts.block_width(title, 3, 4)
    tx = 105 - width // 2
    face = block_mask(tx, 6, title, 3, 4)
    draw_lettering.raised_letters(c, face, 6, 26, draw_lettering.FIRE, 15, 112, 2, 184, 176, 16)
    piece(c, 8, 5, [(0, 0), (0, 1), (1, 1), (1, 2)], 2)
    piece(c, 179, 16, [(0, 0), (1, 0), (2, 0), (1, 1)], 5)
    walker = picture_source.load_frames(os.path.join(PICTURES, "lemming_walk.pix"), None)
    c.blit(picture_source.mirrored(walker[2])[2], 190, 8)
    motto = "Crush them - or save them!"
    mw = fonts.game_text_width(motto)
    c.game_text(105 - mw // 2, 36, motto, 1, WHITE)
    c.hline(4, 49, 206, DARK)
    c.hline(5, 50, 207, WHITE)

    # Start and quit.
    key_button(c, 4, 60, 24, 23)
    key_label(c, 4, 60, 24, 10, "ENTER")
    enter = {(22, 71), (22, 72), (22, 73), (22, 74), (21, 74), (20, 74), (19, 74), (18, 74),
             (17, 74), (16, 74), (15, 74), (14, 74), (16, 72), (16, 73), (16, 75), (16, 76),
             (15, 73), (15, 75)}
    c.paint(enter, 1)
    c.game_text(33, 65, "Start the game", 16, WHITE)
    key_button(c, 184, 59, 18, 12)
    key_label(c, 184, 59, 18, 12, "ESC")
    c.game_text(159, 62, "Quit", 16, WHITE)

    # Kind of game.
    etched_box(c, 3, 87, 53, 126, "Game")
    key_button(c, 7, 98, 18, 12)
    key_label(c, 7, 98, 18, 12, "TAB")
    sunken(c, 7, 112, 47, 123)
    c.game_text(28, 101, "next", 19, WHITE)

    # Level.
    etched_box(c, 56, 87, 163, 126, "Level")
    arrow_button(c, 86, 98, 13, 12, "left")
    arrow_button(c, 101, 98, 13, 12, "right")
    sunken(c, 68, 112, 149, 123)
    c.game_text(60, 101, "easy", 19, WHITE)
    c.game_text(117, 101, "hard", 19, WHITE)

    # Starting height, in lines of cubes.
    etched_box(c, 167, 87, 206, 126, "Lines")
    arrow_button(c, 174, 98, 13, 12, "up")
    arrow_button(c, 174, 112, 13, 12, "down")
    sunken(c, 190, 99, 204, 123)
    c.rect(191, 100, 203, 122, 16)
    for row in range(0, 24, 5):
        c.put(205, 122 - row, 16)

    # Player's name.
    c.game_text(7, 129, "Your name:", 16, WHITE)
    sunken(c, 4, 136, 163, 149)
    c.rect(5, 137, 162, 148, 16)

    # The best player of each kind.
    for row, (label, colour) in enumerate((("Kill", 4), ("Alive", 2), ("Task", 1))):
        c.game_text(6, 159 + 11 * row, label, colour, WHITE)
    c.game_text(7, 150, "Best players:", 16, WHITE)
    podium(c, 174, 189)
    cup(c, 190, 148)
    return c


# ------------------------------------------------------------------------------- side panel

SKY = [176, 176, 104, 104, 128, 152]
HILL = 192
GRASS = [120, 192, 216]


def load_flame():
    frames = picture_source.load_frames(os.path.join(PICTURES, "candle_flame.pix"), None)
    return frames[0][2]


def big_lemming(c, left, top):
    """A large lemming angel floating over the grave, about 50 x 72, outlined in black: a mop
    of green hair over its eyes, a blue smock, hands folded, white wings and a halo."""
    hair = [46, 47, 47, 119, 191]
    skin = [91, 90, 90, 89, 65]
    robe = [9, 32, 32, 1, 104]
    cx = left + 25
    halo = ellipse_mask(cx + 1, top + 4, 11, 3.4) - ellipse_mask(cx + 1, top + 4, 8, 1.7)
    wing_l = polygon_mask([(cx - 5, top + 37), (cx - 14, top + 30), (cx - 24, top + 27),
                           (cx - 25, top + 31), (cx - 21, top + 36), (cx - 24, top + 39),
                           (cx - 19, top + 43), (cx - 21, top + 46), (cx - 13, top + 49),
                           (cx - 5, top + 48)])
    wing_r = {(2 * cx - x, y) for x, y in wing_l}
    face = ellipse_mask(cx + 0.5, top + 26.5, 9, 8.5)
    hair_mask = ellipse_mask(cx + 0.5, top + 17, 12.5, 9.5)
    for lx, ly, rx, ry in ((-10, 23, 3.5, 6.5), (11, 23, 3.5, 6.5), (-6, 20.5, 3.5, 3.5),
                           (-1.5, 21, 3.2, 3.5), (3, 21, 3.2, 3.5), (7.5, 20.5, 3.5, 3.5)):
        hair_mask |= ellipse_mask(cx + 0.5 + lx, top + ly, rx, ry)
    for tip_x, tip_y, base in ((-6, 5, -9), (0, 4, -3), (5, 5, 3)):
        hair_mask |= polygon_mask([(cx + base, top + 11), (cx + tip_x, top + tip_y),
                                   (cx + base + 6, top + 11)])
    body = polygon_mask([(cx - 6, top + 33), (cx + 7, top + 33), (cx + 11, top + 57),
                         (cx - 10, top + 57)])
    body |= ellipse_mask(cx + 0.5, top + 57, 10.5, 3)
    sleeves = line_mask(cx - 5, top + 37, cx - 1, top + 46, 2.4)
    sleeves |= line_mask(cx + 6, top + 37, cx + 2, top + 46, 2.4)
    hands = ellipse_mask(cx + 0.5, top + 46.5, 3.2, 3.0)
    legs = rect_mask(cx - 5, top + 59, cx - 2, top + 65) | rect_mask(cx + 3, top + 59,
                                                                     cx + 6, top + 65)
    feet = ellipse_mask(cx - 4.5, top + 66.5, 3.5, 2) | ellipse_mask(cx + 5.5, top + 66.5, 3.5, 2)
    every = halo | wing_l | wing_r | face | hair_mask | body | sleeves | hands | legs | feet
    c.paint(outline(every), 16)
    shade(c, wing_l | wing_r, [31, 30, 29, 27])
    for y in range(top + 33, top + 48, 4):
        for x in range(cx - 23, cx + 25):
            if (x, y) in wing_l | wing_r and abs(x - cx) > 9 and (x, y - 1) in wing_l | wing_r:
                c.put(x, y, 27)
    shade(c, legs, robe[2:])
    shade(c, feet, [1, 104, 104])
    shade(c, body, robe)
    c.paint(outline(sleeves, diagonal=False) & body - sleeves, 104)
    shade(c, sleeves, robe[:4])
    sphere_shade(c, face, cx - 2, top + 23, 13, 13, skin)
    sphere_shade(c, hair_mask - face | (hair_mask & {(x, y) for x, y in face if y < top + 24}),
                 cx - 2, top + 14, 15, 14, hair)
    strands = [(cx - 5, top + 12, cx - 7, top + 19), (cx, top + 11, cx - 1, top + 19),
               (cx + 5, top + 12, cx + 6, top + 19), (cx - 9, top + 17, cx - 10, top + 27),
               (cx + 10, top + 17, cx + 11, top + 27)]
    for x1, y1, x2, y2 in strands:
        c.paint(line_mask(x1, y1, x2, y2, 0.5) & hair_mask, 119)
    sphere_shade(c, hands, cx - 0.5, top + 45.5, 4, 4, skin)
    for ex in (cx - 4, cx + 3):
        c.rect(ex, top + 26, ex + 2, top + 29, 15)
        c.rect(ex + 1, top + 26, ex + 2, top + 27, 16)
        c.put(ex + 1, top + 26, 31)
    c.put(cx - 6, top + 31, 88)
    c.put(cx + 7, top + 31, 88)
    c.hline(cx - 1, top + 32, cx + 2, 137)
    c.put(cx - 2, top + 31, 137)
    c.put(cx + 3, top + 31, 137)
    shade(c, halo, [92, 68, 44, 116], dithered=False)
    return every


def thermometer(c):
    """The lemming thermometer: an enamel plate with a scale, a glass tube over the column
    the game fills (220..223 x 13..114) and a red bulb, on a wooden post."""
    post = rect_mask(219, 128, 224, 187)
    shade(c, post, [139, 138, 114, 186])
    c.paint(outline(post, diagonal=False), 16)
    plate = rect_mask(213, 7, 233, 131) - {(213, 7), (233, 7), (213, 131), (233, 131)}
    c.paint(outline(plate, diagonal=False), 16)
    c.paint(plate, 29)
    c.paint({(x, y) for x, y in edge(plate) if x == 213 or y == 7}, 31)
    c.paint({(x, y) for x, y in edge(plate) if x == 233 or y == 131}, 25)
    for sx, sy in ((215, 9), (231, 9), (215, 129), (231, 129)):
        c.put(sx, sy, 24)
    glass = rect_mask(219, 11, 224, 116)
    c.paint(glass, 80)
    c.vline(224, 12, 116, 128)
    c.hline(220, 11, 223, 80)
    c.rect(220, 12, 223, 114, 16)
    bulb = ellipse_mask(222, 121, 5.6, 5.6)
    c.paint(outline(bulb, diagonal=False), 16)
    sphere_shade(c, bulb, 222, 121, 5.6, 5.6, [88, 40, 40, 255, 249, 112])
    c.rect(220, 115, 223, 117, 40)
    for n in range(0, 21):
        y = 114 - n * 101 // 20
        c.hline(226, y, 228 if n % 5 == 0 else 227, 16)
        if n % 5 == 0:
            c.hline(215, y, 217, 16)


def tombstone(c):
    """The grave: a rounded stone with an engraved plaque at 260..293 x 154..166, where the
    game writes the number of dead lemmings on colour 25."""
    stone = rect_mask(250, 128, 303, 184) | ellipse_mask(276.5, 130, 26.5, 14)
    stone = {(x, y) for x, y in stone if y <= 184}
    c.paint(outline(stone), 16)
    shade(c, stone, [30, 29, 28, 27, 26, 24])
    rip = "R.I.P."
    width = fonts.game_text_width(rip)
    mask = game_text_mask(277 - width // 2, 132, rip)
    c.paint(shift(mask, 0, 1) - mask, 30)
    c.paint(mask, 22)
    for text, y in (("HERE LIE", 143), ("LEMMINGS", 171)):
        width = fonts.text_width(fonts.SMALL, text, 2)
        m = text_mask(fonts.SMALL, 277 - width // 2, y, text, 2)
        c.paint(shift(m, 0, 1) - m, 30)
        c.paint(m, 23)
    moss = {(x, y) for x, y in stone if y >= 176 and (x < 258 or x > 298) and
            (x + 2 * y) % 7 < 4 and (x < 254 or x > 300 or y >= 180)}
    c.paint(moss, 120)
    c.paint({(x, y) for x, y in moss if (x + y) % 3 == 0}, 192)
    c.bevel(259, 153, 294, 167, 22, 30)
    c.rect(260, 154, 293, 166, 25)
    base = rect_mask(246, 183, 307, 188)
    c.paint(outline(base, diagonal=False), 16)
    shade(c, base, [28, 26, 24, 23])


def candle(c):
    """A white candle under the flame at (236, 159) on a brass dish."""
    wax = rect_mask(238, 173, 242, 185)
    shade(c, wax, [31, 30, 29, 27], dithered=False)
    c.put(238, 173, 31)
    c.put(242, 173, 29)
    c.put(238, 176, 31)
    c.put(238, 177, 31)
    dish = rect_mask(234, 186, 246, 187) | rect_mask(236, 185, 244, 185)
    shade(c, dish, [68, 44, 116, 188], dithered=False)
    c.paint(outline(wax | dish, diagonal=False) - wax - dish, 16)
    c.blit(load_flame(), 236, 159, transparent=False)


def draw_side_panel():
    """106 x 190 at (209, 3): a night-time graveyard behind a sunken frame."""
    c = ScreenCanvas(209, 3, 106, 190, 0)
    sky = rect_mask(210, 4, 313, 191)
    gradient(c, sky, 4, 150, SKY)
    for sx, sy in ((235, 12), (262, 8), (300, 40), (244, 40), (284, 60), (248, 96), (306, 90),
                   (238, 70), (272, 22)):
        c.put(sx, sy, 29)
    for sx, sy in ((256, 30), (296, 14)):
        c.put(sx, sy, 31)
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            c.put(sx + dx, sy + dy, 27)
    moon = ellipse_mask(297, 28, 8, 8) - ellipse_mask(301, 25, 7, 7)
    sphere_shade(c, moon, 296, 27, 9, 9, [92, 68, 140, 164])
    hill = set()
    for x in range(210, 314):
        top = int(146 + 6 * math.sin((x - 210) / 18.0) + 4 * math.sin((x - 200) / 7.0))
        hill |= {(x, y) for y in range(top, 192)}
    c.paint(hill, HILL)
    c.paint({(x, y) for x, y in hill if (x, y - 1) not in hill}, 216)
    ground = {(x, y) for x in range(210, 314) for y in range(186, 192)}
    c.paint(ground, 120)
    for x in range(210, 314, 3):
        c.put(x, 185, 120)
        if x % 2:
            c.put(x + 1, 184, 120)
    c.hline(210, 191, 313, 192)
    thermometer(c)
    tombstone(c)
    candle(c)
    big_lemming(c, 251, 22)
    c.bevel(209, 3, 314, 192, DARK, WHITE)
    return c


# ------------------------------------------------------------------------------ game screen

def small_key(c, x, y, text):
    """A key cap 9 high for the help: label in small capitals or an arrow."""
    if text in ("left", "right", "up", "down"):
        w = 10
    else:
        w = fonts.text_width(fonts.SMALL, text) + 5
    c.rect(x + 1, y + 1, x + w - 1, y + 7, 29)
    c.hline(x + 1, y, x + w - 1, WHITE)
    c.vline(x, y + 1, y + 7, WHITE)
    c.hline(x + 1, y + 8, x + w - 1, 24)
    c.vline(x + w, y + 1, y + 7, 24)
    c.put(x + w - 1, y + 7, 26)
    if w == 10:
        if text in ("left", "right"):
            c.paint(arrow_mask(x + 2, y + 2, text), 16)
        else:
            c.paint(arrow_mask(x + 3, y + 1, text), 16)
    else:
        c.text(fonts.SMALL, x + 3, y + 2, text, 16)
    return w


def draw_help():
    """104 x 48 at (6, 143): key caps for the four key texts at (52, 152..182)."""
    c = ScreenCanvas(6, 143, 104, 48, 0)
    title = "KEYS"
    width = fonts.game_text_width(title)
    c.game_text(57 - width // 2, 143, title, 1, WHITE)
    c.hline(8, 147, 57 - width // 2 - 4, DARK)
    c.hline(57 + width // 2 + 4, 147, 107, DARK)
    c.hline(9, 148, 57 - width // 2 - 3, WHITE)
    c.hline(58 + width // 2 + 4, 148, 108, WHITE)
    rows = [(151, ["left", "right"]), (161, ["down", "SPACE"]), (171, ["up", "ENTER"]),
            (181, ["ESC"])]
    for y, keys in rows:
        widths = [10 if k in ("left", "right", "up", "down") else
                  fonts.text_width(fonts.SMALL, k) + 5 for k in keys]
        total = sum(widths) + 2 * (len(widths) - 1)
        x = 48 - total
        for key, w in zip(keys, widths):
            small_key(c, x, y, key)
            x += w + 2
    return c


def draw_next_sign():
    """64 x 33 at (47, 34): a yellow arrow sign pointing at the next-piece box."""
    c = ScreenCanvas(47, 34, 64, 33, 0)
    sign = polygon_mask([(48, 49.5), (58, 36), (109, 36), (109, 63), (58, 63)])
    c.paint(shift(sign, 1, 1) - sign, 22)
    c.paint(outline(sign) - shift(sign, 1, 1), 16)
    shade(c, sign, [92, 68, 44, 44, 116], bias=-0.05)
    rim = edge(sign, diagonal=True)
    c.paint({(x, y) for x, y in rim if y < 38 or (x < 58 and y < 50)}, 92)
    c.paint({(x, y) for x, y in rim if x > 107 or y > 61 or (x < 58 and y > 49)}, 188)
    c.paint(outline(sign, diagonal=True) - shift(sign, 1, 1) - sign, 16)
    text = "NEXT"
    width = fonts.block_width(text, 2, 1)
    mask = block_mask(83 - width // 2, 43, text, 2, 1, 2)
    c.paint(shift(mask, 1, 1) - mask, 116)
    c.paint(mask, 16)
    return c


def main():
    draw_menu_panel().save("menu_panel.png")
    draw_side_panel().save("side_panel.png")
    draw_help().save("help.png")
    draw_next_sign().save("next_sign.png")


if __name__ == "__main__":
    main()
