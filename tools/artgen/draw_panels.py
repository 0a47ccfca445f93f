#!/usr/bin/env python3
"""Draws the panels: the menu's left panel, the side panel with the thermometer and the grave,
the key help of the game screen and the sign over the next-piece box.

The panels are drawn in screen coordinates (ScreenCanvas subtracts the picture's place), so the
numbers below are the ones the game's drawing code uses.
"""

import math
import os

from canvas import (PICTURES, Canvas, block_mask, dither, edge, ellipse_mask, gradient,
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
        width = fonts.text_width(fonts.TEXT, title)
        tx = (x1 + x2) // 2 - width // 2
        c.rect(tx - 2, y1, tx + width + 1, y1 + 1, FACE)
        c.text(fonts.TEXT, tx, y1 - 3, title, 1, shadow=(WHITE, 1, 1))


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


def key_label(c, x, y, w, h, text, font=fonts.TEXT, colour=16):
    width = fonts.text_width(font, text)
    height = 6 if font is fonts.TEXT else 5
    tx = x + (w - width) // 2 + 1
    ty = y + (h - height) // 2 + 1
    c.text(font, tx, ty, text, colour)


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
    """Three stone steps 2, 1, 3 with their numbers; 39 wide, the middle one 17 high."""
    steps = [(x, 11, "2"), (x + 13, 17, "1"), (x + 26, 8, "3")]
    for sx, height, number in steps:
        x1, y1, x2, y2 = sx, bottom - height + 1, sx + 12, bottom
        c.rect(x1, y1, x2, y2, 28)
        c.hline(x1, y1, x2, WHITE)
        c.vline(x1, y1, y2, 29)
        c.vline(x2, y1 + 1, y2, 24)
        c.hline(x1, y2, x2, 23)
        mask = text_mask(fonts.TEXT, x1 + 4, y1 + 3, number)
        c.paint(shift(mask, 1, 1) - mask, WHITE)
        c.paint(mask, 1 if number == "1" else 19)
    c.rect(x + 13, bottom - 16, x + 25, bottom - 16, 31)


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
    motto = "Crush them - or save them!"
    mw = fonts.text_width(fonts.TEXT, motto)
    c.text(fonts.TEXT, 105 - mw // 2, 36, motto, 1, shadow=(WHITE, 1, 1))
    c.hline(4, 49, 206, DARK)
    c.hline(5, 50, 207, WHITE)

    # Start and quit.
    key_button(c, 4, 60, 24, 23)
    key_label(c, 4, 60, 24, 10, "ENTER", fonts.SMALL)
    enter = {(22, 71), (22, 72), (22, 73), (22, 74), (21, 74), (20, 74), (19, 74), (18, 74),
             (17, 74), (16, 74), (15, 74), (14, 74), (16, 72), (16, 73), (16, 75), (16, 76),
             (15, 73), (15, 75)}
    c.paint(enter, 1)
    c.text(fonts.TEXT, 33, 65, "Start the game", 16, shadow=(WHITE, 1, 1))
    key_button(c, 184, 59, 18, 12)
    key_label(c, 184, 59, 18, 12, "ESC", fonts.SMALL)
    c.text(fonts.TEXT, 162, 62, "Quit", 16, shadow=(WHITE, 1, 1))

    # Kind of game.
    etched_box(c, 3, 87, 51, 126, "Game")
    key_button(c, 7, 98, 18, 12)
    key_label(c, 7, 98, 18, 12, "TAB", fonts.SMALL)
    sunken(c, 7, 112, 47, 123)
    c.text(fonts.TEXT, 29, 101, "next", 19)

    # Level.
    etched_box(c, 55, 87, 163, 126, "Level")
    arrow_button(c, 86, 98, 13, 12, "left")
    arrow_button(c, 101, 98, 13, 12, "right")
    sunken(c, 68, 112, 149, 123)
    c.text(fonts.TEXT, 59, 101, "easier", 19)
    c.text(fonts.TEXT, 118, 101, "harder", 19)

    # Starting height, in lines of cubes.
    etched_box(c, 167, 87, 206, 126, "Lines")
    arrow_button(c, 174, 98, 13, 12, "up")
    arrow_button(c, 174, 112, 13, 12, "down")
    sunken(c, 190, 99, 204, 123)
    c.rect(191, 100, 203, 122, 16)
    for row in range(0, 24, 5):
        c.put(205, 122 - row, 19)

    # Player's name.
    c.text(fonts.TEXT, 7, 129, "Your name:", 16, shadow=(WHITE, 1, 1))
    sunken(c, 4, 136, 163, 149)
    c.rect(5, 137, 162, 148, 16)

    # The best player of each kind.
    for row, label in enumerate(("Kill", "Alive", "Task")):
        y = 159 + 11 * row
        c.text(fonts.TEXT, 7, y, label, 1, shadow=(WHITE, 1, 1))
        c.put(31, y + 2, 1)
        c.put(31, y + 5, 1)
    c.text(fonts.TEXT, 7, 151, "Best players", 19)
    podium(c, 167, 189)
    cup(c, 186, 152)
    return c


# ------------------------------------------------------------------------------- side panel

SKY = [176, 176, 200, 104, 104, 152, 128]
HILL = 192
GRASS = [120, 192, 216]


def load_flame():
    frames = picture_source.load_frames(os.path.join(PICTURES, "candle_flame.pix"), None)
    return frames[0][2]


def big_lemming(c, left, top):
    """A large lemming angel floating over the grave, about 44 x 76, outlined in black."""
    hair = [46, 47, 119, 191]
    skin = [91, 90, 65, 137]
    robe = [9, 32, 1, 104]
    parts = []
    cx = left + 22
    halo = ellipse_mask(cx, top + 4, 11, 3.2) - ellipse_mask(cx, top + 4, 8, 1.6)
    wing_l = polygon_mask([(cx - 6, top + 38), (cx - 22, top + 27), (cx - 24, top + 33),
                           (cx - 20, top + 40), (cx - 22, top + 44), (cx - 14, top + 48),
                           (cx - 6, top + 47)])
    wing_r = {(2 * cx - x, y) for x, y in wing_l}
    head = ellipse_mask(cx, top + 24, 10, 10)
    hair_mask = ellipse_mask(cx, top + 17, 13, 9) | ellipse_mask(cx - 9, top + 22, 5, 7)
    hair_mask |= ellipse_mask(cx + 9, top + 22, 5, 7)
    spikes = [polygon_mask([(cx + dx - 3, top + 12), (cx + dx + ex, top + 5 + ey),
                            (cx + dx + 3, top + 12)])
              for dx, ex, ey in ((-8, -4, 2), (-3, -2, 0), (2, 1, -1), (7, 4, 1))]
    for s in spikes:
        hair_mask |= s
    face = ellipse_mask(cx + 1, top + 27, 7.5, 7)
    hair_mask -= face
    nose = ellipse_mask(cx + 2, top + 29, 3, 2.5)
    body = polygon_mask([(cx - 6, top + 35), (cx + 6, top + 35), (cx + 9, top + 58),
                         (cx - 9, top + 58)])
    body |= ellipse_mask(cx, top + 58, 9, 3)
    arm_l = line_mask(cx - 6, top + 39, cx - 13, top + 50, 2.2)
    arm_r = line_mask(cx + 6, top + 39, cx + 13, top + 50, 2.2)
    hand_l = ellipse_mask(cx - 13.5, top + 51.5, 2.6, 2.6)
    hand_r = ellipse_mask(cx + 13.5, top + 51.5, 2.6, 2.6)
    leg_l = rect_mask(cx - 6, top + 60, cx - 3, top + 67)
    leg_r = rect_mask(cx + 2, top + 60, cx + 5, top + 67)
    foot_l = ellipse_mask(cx - 5, top + 68, 3.5, 2)
    foot_r = ellipse_mask(cx + 5, top + 68, 3.5, 2)
    every = (halo | wing_l | wing_r | head | hair_mask | face | body | arm_l | arm_r | hand_l |
             hand_r | leg_l | leg_r | foot_l | foot_r)
    c.paint(outline(every), 16)
    shade(c, wing_l | wing_r, [31, 30, 28, 26])
    for y in range(top + 30, top + 48, 4):
        for x in range(cx - 22, cx + 23):
            if (x, y) in wing_l | wing_r and abs(x - cx) > 8:
                c.put(x, y, 27)
    shade(c, leg_l | leg_r, robe[1:])
    shade(c, foot_l | foot_r, robe[2:])
    shade(c, body, robe)
    shade(c, arm_l | arm_r, robe)
    shade(c, hand_l | hand_r, skin, dithered=False)
    sphere_shade(c, hair_mask, cx - 2, top + 16, 15, 14, hair)
    sphere_shade(c, face, cx - 1, top + 25, 9, 9, skin)
    sphere_shade(c, nose, cx + 1, top + 28, 3, 3, skin)
    c.paint(outline(nose, diagonal=False) & face - nose, 137)
    for ex in (cx - 3, cx + 4):
        c.rect(ex, top + 24, ex + 1, top + 26, 15)
        c.rect(ex + 1, top + 25, ex + 1, top + 26, 16)
    c.hline(cx - 1, top + 32, cx + 3, 137)
    shade(c, halo, [92, 68, 44, 116], dithered=False)
    parts.append(every)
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
    lemming_icon = picture_source.load_frames(os.path.join(PICTURES, "lemming_walk.pix"),
                                              None)[2][2]
    c.blit(lemming_icon, 214, 122)


def tombstone(c):
    """The grave: a rounded stone with an engraved plaque at 260..293 x 154..166, where the
    game writes the number of dead lemmings on colour 25."""
    stone = rect_mask(250, 128, 303, 184) | ellipse_mask(276.5, 130, 26.5, 14)
    stone = {(x, y) for x, y in stone if y <= 184}
    c.paint(outline(stone), 16)
    shade(c, stone, [30, 29, 28, 27, 26, 24])
    rip = "R.I.P."
    width = fonts.text_width(fonts.TEXT, rip)
    mask = text_mask(fonts.TEXT, 277 - width // 2, 132, rip)
    c.paint(shift(mask, 1, 1) - mask, 30)
    c.paint(mask, 22)
    for text, y in (("HERE LIE", 143), ("LEMMINGS", 171)):
        width = fonts.text_width(fonts.SMALL, text)
        m = text_mask(fonts.SMALL, 277 - width // 2, y, text)
        c.paint(shift(m, 1, 1) - m, 30)
        c.paint(m, 23)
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
    big_lemming(c, 254, 24)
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
        c.paint(arrow_mask(x + 5, y + 4, text), 16)
    else:
        c.text(fonts.SMALL, x + 3, y + 2, text, 16)
    return w


def draw_help():
    """104 x 48 at (6, 143): key caps for the four key texts at (52, 152..182)."""
    c = ScreenCanvas(6, 143, 104, 48, 0)
    title = "KEYS"
    width = fonts.text_width(fonts.TEXT, title)
    c.text(fonts.TEXT, 57 - width // 2, 143, title, 1, shadow=(WHITE, 1, 1))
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
    sign = polygon_mask([(48, 48.5), (62, 35), (108, 35), (108, 62), (62, 62)])
    c.paint(outline(sign), 16)
    shade(c, sign, [68, 44, 44, 116], bias=-0.1)
    c.paint({(x, y) for x, y in edge(sign) if x + y < 100 or (x < 62 and y < 49)}, 92)
    c.paint({(x, y) for x, y in edge(sign) if (x >= 107 or y >= 61 or (x < 62 and y > 49))},
            188)
    inner = rect_mask(63, 38, 105, 59)
    c.paint(edge(inner), 16)
    text = "NEXT"
    width = fonts.block_width(text, 2, 2)
    mask = block_mask(85 - width // 2, 42, text, 2, 2, 2)
    c.paint(shift(mask, 1, 1) - mask, 188)
    c.paint(mask, 16)
    return c


def main():
    draw_menu_panel().save("menu_panel.png")
    draw_side_panel().save("side_panel.png")
    draw_help().save("help.png")
    draw_next_sign().save("next_sign.png")


if __name__ == "__main__":
    main()
