#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Composes the game's screens from the built-in pictures, the way the program draws them, and
writes each as a PNG at 1x and 3x, to check the artwork in place.

usage: screen_mockup.py CATALOGUE PALETTE OUTPUT_FOLDER

Text is set in the game's own font (assets/font/glyphs.txt).
"""

import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "artgen"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "convert", "pictures"))

import fonts  # noqa: E402
import picture_source  # noqa: E402
import png_file  # noqa: E402

LEVEL_NAMES = ["The Easiest", "Very Easy", "Children's", "Very Simple", "Still Simple",
               "Normal", "Bit Harder", "More Harder", "Superman's", "God Mode", "What...?"]


class Screen:
    def __init__(self, pictures):
        self.pixels = [[0] * 320 for _ in range(200)]
        self.pictures = pictures

    def fill(self, x1, y1, x2, y2, colour):
        for y in range(min(y1, y2), max(y1, y2) + 1):
            for x in range(min(x1, x2), max(x1, x2) + 1):
                self.pixels[y][x] = colour

    def hline(self, x1, y, x2, colour):
        self.fill(x1, y, x2, y, colour)

    def vline(self, x, y1, y2, colour):
        self.fill(x, y1, x, y2, colour)

    def picture(self, x, y, name, transparent=True):
        width, height, rows = self.pictures[name]
        for j in range(height):
            for i in range(width):
                v = rows[j][i]
                if v or not transparent:
                    self.pixels[y + j][x + i] = v

    def silhouette(self, x, y, name, colour):
        width, height, rows = self.pictures[name]
        for j in range(height):
            for i in range(width):
                if rows[j][i]:
                    self.pixels[y + j][x + i] = colour

    def text_width(self, text):
        return fonts.game_text_width(text)

    def text(self, x, y, text, colour1, colour2):
        for px, py, kind in fonts.game_text_pixels(x, y, text):
            self.pixels[py][px] = colour1 if kind == "#" else colour2

    def centred(self, m, y, text, colour1, colour2):
        self.text(m - self.text_width(text) // 2, y, text, colour1, colour2)

    def right(self, r, y, text, colour1, colour2):
        self.text(r - self.text_width(text), y, text, colour1, colour2)

    def shift_down_right(self, x1, y1, x2, y2):
        for y in range(y2, y1 - 1, -1):
            for x in range(x1, x2 + 1):
                self.pixels[y + 1][x + 1] = self.pixels[y][x]

    def button_frame(self, x, y, w, h, light, dark):
        self.vline(x, y + 1, y + h - 1, light)
        self.pixels[y + 1][x + 1] = light
        self.pixels[y + h - 1][x + 1] = light
        self.hline(x + 1, y, x + w - 1, light)
        self.vline(x + w, y + 1, y + h - 1, dark)
        self.pixels[y + 1][x + w - 1] = dark
        self.pixels[y + h - 1][x + w - 1] = dark
        self.hline(x + 1, y + h, x + w - 1, dark)

    def save(self, path, palette, scale):
        rows = []
        for row in self.pixels:
            line = [palette[v] for v in row for _ in range(scale)]
            rows.extend([line] * scale)
        png_file.write_rgb(path, rows)


def menu_background(s):
    s.fill(0, 0, 319, 199, 15)
    s.fill(1, 1, 319, 199, 8)
    s.fill(1, 1, 318, 198, 7)
    s.silhouette(14, 194, "CreditsPicture", 17)
    s.silhouette(13, 194, "CreditsPicture", 30)
    s.picture(209, 3, "SidePanelPicture")
    s.fill(220, 13, 223, 114, 16)


def dead_lemmings(s, count):
    s.fill(260, 154, 293, 166, 25)
    text = str(count)
    s.text(276 - s.text_width(text) // 2, 158, text, 15, 8)


def lemming_gauge(s, n):
    if n != 20:
        s.fill(220, 13, 223, 13 + (20 - n) * 101 // 20, 16)
    if n:
        s.fill(220, 114 - n * 101 // 20, 223, 114, 40)


def menu_panel(s, name, mode, level, height, best):
    s.hline(0, 0, 205, 15)
    s.picture(2, 2, "MenuPanelPicture")
    s.text(7, 139, name, 14, 9)
    s.picture(s.text_width(name) + 8, 139, "LemmingPictures[3]")
    for t, player in enumerate(best):
        s.text(34, 159 + 11 * t, player, 15, 8)
    s.fill(8, 113, 46, 122, 7)
    s.centred(27, 115, ["Kill", "Alive", "Task"][mode], 15, 8)
    s.fill(69, 113, 148, 122, 7)
    s.centred(109, 115, LEVEL_NAMES[10 if mode == 2 else level], 15, 8)
    h = 0 if mode == 2 else height
    if h < 23:
        s.fill(191, 100, 203, 122 - h, 16)
    if h > 0:
        s.fill(191, 123 - h, 203, 122, 40)


def high_scores(s, mode, highlight):
    s.fill(1, 1, 208, 192, 7)
    s.hline(0, 0, 205, 15)
    s.picture(15, 7, "HighScoresTitlePicture")
    heading = "The best five " + ["killers", "peaceful players", "task players"][mode]
    s.centred(106, 30, heading, 29, 26)
    rows = [("Bartholomew", 412345, 97, 211), ("Quince", 300200, 80, 150),
            ("Mara", 123456, 44, 90), ("Otto", 54321, 20, 51), ("Ida", 1200, 3, 9)]
    for i, (name, score, killed, lines) in enumerate(rows):
        b = 12 if i == highlight else 44 + i
        s.text(10, 50 + 28 * i, name, b, 0)
        s.right(200, 50 + 28 * i, str(score), b, 0)
        s.right(200, 60 + 28 * i, "%d killed lemmings , %d lines." % (killed, lines),
                8 if i == highlight else 29, 7)


def title(s):
    s.picture(41, 121, "TitleLogoPicture")
    s.picture(1, 183, "NoticePicture")
    s.picture(101, 15, "SignaturePicture")
    s.text(134, 99, "presents", 24, 19)


def cube(s, column, row, colour):
    x, y = 115 + 9 * column, 8 * row
    s.fill(x, y, x + 8, y + 7, colour)
    s.fill(x + 1, y + 1, x + 7, y + 6, colour + 8)


def game_screen(s, mode, rng):
    s.fill(1, 1, 208, 192, 7)
    s.fill(115, 0, 204, 191, 0)
    s.vline(114, 0, 192, 8)
    s.hline(115, 192, 204, 15)
    s.vline(205, 0, 192, 15)
    s.fill(4, 34, 45, 66, 8)
    s.fill(5, 35, 45, 66, 15)
    s.fill(5, 35, 44, 65, 0)
    s.fill(4, 2, 110, 32, 8)
    s.fill(5, 3, 109, 32, 15)
    s.fill(5, 3, 109, 31, 7)
    s.fill(4, 68, 110, 139, 8)
    s.fill(5, 69, 110, 139, 15)
    s.fill(5, 69, 109, 138, 0)
    s.fill(4, 141, 110, 192, 15)
    s.fill(5, 142, 110, 192, 8)
    s.fill(5, 142, 109, 191, 7)
    s.picture(6, 143, "HelpPicture")
    s.text(7, 5, "Score :", 14, 0)
    s.text(7, 14, "Lines  :", 14, 0)
    s.text(7, 23, "Level  :", 14, 0)
    for y, text in ((152, "Move piece"), (162, "Drop piece"), (172, "Rotate"),
                    (182, "Quit game")):
        s.text(52, y, text, 15, 0)
    s.picture(47, 34, "NextSignPicture")
    s.right(107, 5, "123456", 15, 8)
    s.right(107, 14, "42", 15, 8)
    s.right(107, 23, "Normal" if mode != 2 else "7", 15, 8)
    # The next piece: kind 2 (an L, colour 3) nudged into its box.
    for dx, dy in ((0, 0), (1, 0), (2, 0), (0, 1)):
        x, y = 25 - 5 + 9 * dx, 40 + 3 + 8 * dy
        s.fill(x, y, x + 8, y + 7, 3)
        s.fill(x + 1, y + 1, x + 7, y + 6, 11)
    # Some rows of cubes, a falling piece, lemmings on top.
    for row in range(17, 24):
        for j in range(1, 8):
            cube(s, rng.randrange(10), row, j)
    for column, row in ((4, 5), (5, 5), (5, 6), (6, 6)):
        cube(s, column, row, 5)
    return s


def stats(s):
    counts = [12, 30, 7, 22, 18, 9, 25]
    for k, count in enumerate(counts):
        w = count * 104 // 31
        s.fill(5, 69 + 10 * k, 5 + w, 78 + 10 * k, k + 1)
        s.fill(6, 70 + 10 * k, 4 + w, 77 + 10 * k, k + 9)


def task_panel(s):
    s.picture(55, 73, "LemmingPictures[2]", transparent=False)
    for i, y in enumerate((87, 97, 107, 117)):
        s.text(55, y, str(i + 1), 14, 1)
    s.text(8, 74, "Lives", 14, 1)
    s.text(8, 86, "Quota", 14, 1)
    s.text(8, 128, "Cubes left", 14, 1)
    s.right(107, 74, "3", 15, 4)
    for y, v in ((87, "4"), (97, "2"), (107, "1"), (117, "0")):
        s.right(107, y, v, 15, 4)
    s.right(107, 128, "0", 15, 4)
    s.picture(10, 98, "RockPicture")
    s.picture(8, 112, "SaveIcon")


def well_lemmings(s, rng, count):
    tops = {}
    for column in range(10):
        top = 24
        for row in range(24):
            if s.pixels[8 * row + 3][115 + 9 * column + 4] not in (0,):
                top = row
                break
        tops[column] = top
    placed = 0
    while placed < count:
        x = 115 + rng.randrange(86)
        c1, c2 = (x - 115) // 9, (x + 4 - 115) // 9
        row = min(tops[c1], tops[c2]) - 1
        if row < 8:
            continue
        s.picture(x, 8 * row, "LemmingPictures[%d]" % rng.randrange(16))
        placed += 1


def build(pictures, seed):
    rng = random.Random(seed)
    screens = {}

    s = Screen(pictures)
    menu_background(s)
    dead_lemmings(s, 42)
    menu_panel(s, "Bartholomew", 0, 5, 7, ["Bartholomew", "Quince", ""])
    s.picture(236, 159, "FlamePictures[2]")
    screens["menu"] = s

    p = Screen(pictures)
    p.pixels = [row[:] for row in s.pixels]
    for x, y, w, h in ((101, 98, 13, 12), (7, 98, 18, 12), (184, 59, 18, 12)):
        p.shift_down_right(x + 2, y + 2, x + w - 2, y + h - 2)
        p.button_frame(x, y, w, h, 26, 28)
    screens["menu_pressed"] = p

    t = Screen(pictures)
    menu_background(t)
    dead_lemmings(t, 7)
    menu_panel(t, "A rather long player name xyz", 2, 9, 23, ["Mmmmmmmmmmmmmmm", "Ida", "Otto"])
    screens["menu_task"] = t

    h = Screen(pictures)
    menu_background(h)
    dead_lemmings(h, 99)
    high_scores(h, 1, 2)
    screens["high_scores"] = h

    ti = Screen(pictures)
    title(ti)
    screens["title"] = ti

    g = Screen(pictures)
    menu_background(g)
    game_screen(g, 0, rng)
    stats(g)
    well_lemmings(g, rng, 9)
    lemming_gauge(g, 9)
    dead_lemmings(g, 13)
    g.picture(236, 159, "FlamePictures[4]")
    screens["game"] = g

    k = Screen(pictures)
    menu_background(k)
    game_screen(k, 2, rng)
    task_panel(k)
    well_lemmings(k, rng, 5)
    lemming_gauge(k, 5)
    dead_lemmings(k, 58)
    k.picture(160 - 6, 8 * 16 - 10, "SplatPictures[0]")
    k.picture(130, 8 * 20 - 12, "SplatPictures[2]")
    k.picture(180, 8 * 18 - 9, "SplatPictures[1]")
    for column in (2, 6, 7):
        k.picture(115 + 9 * column, 8 * 22, "BloodCubePictures[%d]" % (column % 2))
    for column in (0, 3, 8):
        k.picture(115 + 9 * column, 8 * 12, "RockPicture")
    screens["game_task"] = k

    o = Screen(pictures)
    menu_background(o)
    game_screen(o, 0, rng)
    stats(o)
    for row in range(24):
        for column in range(10):
            x, y = 115 + 9 * column, 8 * row
            o.fill(x, y, x + 8, y + 7, 27)
            o.fill(x + 1, y + 1, x + 7, y + 6, 28)
    o.silhouette(123, 70, "GameOverPicture", 22)
    o.picture(120, 67, "GameOverPicture")
    screens["game_over"] = o

    r = Screen(pictures)
    r.picture(106, 63, "SignaturePicture")
    screens["restart"] = r
    return screens


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    catalogue, palette_path, folder = argv[1:]
    palette6 = picture_source.load_palette(palette_path)
    pictures = {}
    for name, index, picture in picture_source.load_catalogue(catalogue, palette6):
        pictures[name if index is None else "%s[%d]" % (name, index)] = picture
    palette = picture_source.to_rgb8(palette6)
    os.makedirs(folder, exist_ok=True)
    for name, screen in build(pictures, 7).items():
        screen.save(os.path.join(folder, name + ".png"), palette, 1)
        screen.save(os.path.join(folder, name + "_3x.png"), palette, 3)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
