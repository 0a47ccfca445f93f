# SPDX-License-Identifier: GPL-2.0-or-later
"""A player for the window tests that clears rows: it reads the falling piece from the
window's picture (an X window dump), learns each kind's turns by pressing Up and looking,
places every piece where it leaves the well lowest and flattest, and steers it there with
xdotool, checking each move on the screen before it drops the piece. It keeps its own map of
the well from the pieces it placed (lemmings walking on the cubes would read as cubes), so it
plays from an empty well (starting height 0)."""

import subprocess
import time

import xvfb

COLUMNS = 10
ROWS = 24
# The game's screen: 320 x 200 pixels, shown 4:3 in the window. Cell (c, r) of the well
# covers x 115 + 9c .. 123 + 9c, y 8r .. 8r + 7.
SCREEN = (320, 200)
WELL_LEFT = 115
CELL = (9, 8)
LIT = 48  # a cell whose middle is brighter than this holds a cube
SPAWN_ROWS = 4  # a new piece appears in these rows
# How the placements are weighed: rows cleared, the well's total height, holes under cubes
# and the differences between neighbouring columns' heights.
WEIGHTS = {"lines": 0.76, "height": -0.51, "holes": -0.36, "bumps": -0.18}


class Window:
    """The game's window: its picture read cell by cell, and its keys."""

    def __init__(self, env, window):
        self.env = env
        self.window = window

    def keys(self, *names, delay_ms=40):
        if names:
            subprocess.run(["xdotool", "key", "--window", self.window, "--delay",
                            str(delay_ms), *names], env=self.env, check=True, timeout=20)

    def hold(self, name, down):
        subprocess.run(["xdotool", "keydown" if down else "keyup", "--window", self.window,
                        name], env=self.env, check=True, timeout=10)

    def lit_cells(self):
        """The colour of every cell of the well that shows a cube, by (column, row), or None."""
        picture = xvfb.dump_window(self.env, self.window)
        if picture is None:
            return None
        shown_width = min(picture.width, picture.height * 4 // 3)
        shown_height = shown_width * 3 // 4
        left = (picture.width - shown_width) // 2
        top = (picture.height - shown_height) // 2
        lit = {}
        for row in range(ROWS):
            y = top + (row * CELL[1] + CELL[1] // 2) * shown_height // SCREEN[1]
            for column in range(COLUMNS):
                x = left + (WELL_LEFT + column * CELL[0] + CELL[0] // 2) * shown_width // SCREEN[0]
                pixel = picture.pixel(x, y)
                red, green, blue = pixel >> 16, pixel >> 8 & 255, pixel & 255
                if (299 * red + 587 * green + 114 * blue) // 1000 > LIT:
                    lit[column, row] = pixel
        return lit


def shape_of(cells):
    """The cells moved to the top left: the same for a piece wherever it is."""
    left = min(c for c, _ in cells)
    top = min(r for _, r in cells)
    return frozenset((c - left, r - top) for c, r in cells)


def pieces_among(cells):
    """The groups of four connected cells of one colour among `cells` ({cell: colour}): a
    falling piece, told from the lemmings by its colour and its size."""
    found = []
    seen = set()
    for cell, colour in cells.items():
        if cell in seen:
            continue
        group = {cell}
        todo = [cell]
        while todo:
            c, r = todo.pop()
            for near in ((c + 1, r), (c - 1, r), (c, r + 1), (c, r - 1)):
                if cells.get(near) == colour and near not in group:
                    group.add(near)
                    todo.append(near)
        seen |= group
        if len(group) == 4:
            found.append(group)
    return found


class Well:
    """The player's map of the well: the cubes of the pieces it placed."""

    def __init__(self):
        self.cubes = set()
        self.lines = 0

    def fits(self, cells):
        return all(0 <= c < COLUMNS and r < ROWS and (c, r) not in self.cubes for c, r in cells)

    def landing(self, cells):
        """The cells where `cells` come to rest when dropped straight down, or None."""
        if not self.fits(cells):
            return None
        while True:
            lower = [(c, r + 1) for c, r in cells]
            if not self.fits(lower):
                return cells
            cells = lower

    def after(self, cells):
        """The cubes once `cells` are placed and full rows removed, and the rows removed."""
        cubes = self.cubes | set(cells)
        full = [r for r in range(ROWS) if all((c, r) in cubes for c in range(COLUMNS))]
        kept = set()
        for c, r in cubes:
            if r not in full:
                kept.add((c, r + sum(1 for f in full if f > r)))
        return kept, len(full)

    def place(self, cells):
        self.cubes, cleared = self.after(cells)
        self.lines += cleared


def worth(cubes, cleared):
    """How good a well of `cubes` is, `cleared` rows having gone."""
    heights = []
    holes = 0
    for c in range(COLUMNS):
        rows = [r for cc, r in cubes if cc == c]
        top = min(rows) if rows else ROWS
        heights.append(ROWS - top)
        holes += sum(1 for r in range(top, ROWS) if (c, r) not in cubes)
    bumps = sum(abs(a - b) for a, b in zip(heights, heights[1:]))
    return (WEIGHTS["lines"] * cleared + WEIGHTS["height"] * sum(heights) +
            WEIGHTS["holes"] * holes + WEIGHTS["bumps"] * bumps)


class Player:
    """Plays a game in `window` (a Window) from its first piece."""

    def __init__(self, window):
        self.window = window
        self.well = Well()
        self.turns = {}  # a kind's shape as it appears: its shapes after 0 to 3 turns
        self.pieces = 0

    def falling(self, timeout=5.0, spawned=False):
        """The cells of the falling piece, once one shows apart from the well's cubes (in the
        spawn rows when `spawned`), or None."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            lit = self.window.lit_cells()
            if lit is not None:
                loose = {cell: colour for cell, colour in lit.items()
                         if cell not in self.well.cubes and (not spawned or cell[1] < SPAWN_ROWS)}
                found = pieces_among(loose)
                if len(found) == 1:
                    return found[0]
            time.sleep(0.03)
        return None

    def turn_once(self, before):
        """Presses Up and returns the piece's cells once they have changed (or `before` for a
        piece that looks the same turned)."""
        self.window.keys("Up")
        deadline = time.monotonic() + 0.6
        while time.monotonic() < deadline:
            now = self.falling(timeout=0.6)
            if now is not None and shape_of(now) != shape_of(before):
                return now
        return self.falling(timeout=0.6) or before

    def learn(self, spawn):
        """The cells of each of a kind's four turns, with their leftmost column and top row at
        0: the piece is turned round once on the screen, clear of the well's top."""
        deadline = time.monotonic() + 3
        while min(r for _, r in spawn) < 2 and time.monotonic() < deadline:
            spawn = self.falling(timeout=1.0) or spawn
        turns = [shape_of(spawn)]
        cells = spawn
        for _ in range(3):
            cells = self.turn_once(cells)
            turns.append(shape_of(cells))
        self.turn_once(cells)
        return turns

    def choose(self, turns):
        """The best (worth, turns, leftmost column, cells at rest) for a piece."""
        best = None
        for turn, shape in enumerate(turns):
            width = max(c for c, _ in shape) + 1
            for left in range(COLUMNS - width + 1):
                rest = self.well.landing([(left + c, r) for c, r in shape])
                if rest is None:
                    continue
                score = worth(*self.well.after(rest))
                if best is None or score > best[0]:
                    best = (score, turn, left, rest)
        return best

    def steer(self, turn, shape, left, tries=8):
        """Turns the piece `turn` times and moves it until it has the `shape` with its
        leftmost cell in column `left`, checking on the screen; True once it has."""
        self.window.keys(*["Up"] * turn)
        for _ in range(tries):
            cells = self.falling(timeout=1.0)
            if cells is None:
                return False
            now = min(c for c, _ in cells)
            if shape_of(cells) != shape:
                self.window.keys("Up")  # a turn the game did not take yet
            elif now == left:
                return True
            else:
                self.window.keys(*(["Left"] * (now - left) if now > left else
                                   ["Right"] * (left - now)))
            time.sleep(0.05)
        return False

    def drop(self, rest):
        """Holds the drop key until the piece shows where it comes to rest, or no longer
        shows (a lemming it lands on hides it); gravity ends a fall cut short."""
        shape = shape_of(rest)
        self.window.hold("space", True)
        try:
            unseen = 0
            deadline = time.monotonic() + 5
            while time.monotonic() < deadline and unseen < 2:
                lit = self.window.lit_cells()
                if lit is None:
                    continue
                found = [group for group in pieces_among(
                    {cell: colour for cell, colour in lit.items() if cell not in self.well.cubes})
                    if shape_of(group) == shape]
                if set(rest) in found:
                    return True
                unseen = 0 if found else unseen + 1
            return unseen >= 2
        finally:
            self.window.hold("space", False)

    def play_piece(self):
        """One piece placed; False when there is none to place (the game is over or stuck)."""
        spawn = self.falling(timeout=8.0, spawned=True)
        if spawn is None:
            return False
        key = shape_of(spawn)
        if key not in self.turns:
            self.turns[key] = self.learn(spawn)
        best = self.choose(self.turns[key])
        if best is None:
            return False
        _, turn, left, rest = best
        if not self.steer(turn, shape_of(rest), left) or not self.drop(rest):
            return False
        self.well.place(rest)
        self.pieces += 1
        return True

    def clear_rows(self, lines, most_pieces=80):
        """Plays until `lines` rows are cleared; the rows cleared."""
        while self.well.lines < lines and self.pieces < most_pieces:
            if not self.play_piece():
                break
        return self.well.lines
