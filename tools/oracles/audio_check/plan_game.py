#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Plays a Kill game for a kwadox2-sim script: rows cleared and a level rise, so that a
recording of the script holds every sound effect of a game.

    plan_game.py SIM HEAD.txt TAIL.txt LINES OUTPUT.txt

HEAD.txt runs the program up to the first piece of a Kill game at level 0 (it ends at the
moment the game has started); TAIL.txt follows the game (quitting it and the program). The
planner runs the script so far with a screenshot at its end, reads the falling piece and the
stack off the well, chooses where the piece goes (a small search over turns and columns),
adds the key presses that put it there and drops it, and goes on until LINES rows have been
cleared. Each drop is marked with the sounds it must make ("# sound: ..." comments read by
audio_check.py): the landing click, the rows cleared and the level rise as its model of the
well predicts them, and the cry of a lemming crushed under the piece, seen by the next piece
coming late. The game's keys lie between "# game: begin" and "# game: end". Every step
checks the well on the screen against the model, so a script that does not play as planned
is never written.

The game is deterministic under kwadox2-sim, but the pieces depend on the timing of every
input before them: when the game's code or the head of the script changes, run this again.
"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

WELL_LEFT = 115
CELL_W = 9
CELL_H = 8
COLUMNS = 10
ROWS = 24
SPAWN_COLUMN = 5

# The seven shapes as (dx, dy) from the origin, as spawned.
SHAPES = [
    [(0, 2), (0, 1), (0, 0), (-1, 0)],
    [(-1, 1), (0, 1), (0, 0), (-1, 0)],
    [(-1, 0), (0, 1), (0, 0), (1, 0)],
    [(-1, 0), (0, 1), (0, 0), (1, 1)],
    [(-2, 0), (-1, 0), (0, 0), (1, 0)],
    [(-1, 1), (-1, 0), (0, 1), (1, 1)],
    [(-1, 1), (0, 1), (0, 0), (1, 0)],
]

# Key presses: 30 ms held, then a pause for the game loop to take the request.
STEP_MS = 20
AFTER_DROP_MS = 300
ROWS_CLEARED_MS = 900
LEVEL_UP_MS = 1350
CRY_MS = 700


def read_png(path):
    """The RGB pixels of an 8-bit RGB PNG as a list of rows of bytes."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG" % path)
    pos = 8
    idat = b""
    width = height = 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 2:
                raise ValueError("%s: not 8-bit RGB" % path)
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * 3
    rows = []
    previous = bytearray(stride)
    i = 0
    for _ in range(height):
        kind = raw[i]
        line = bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - 3] if x >= 3 else 0
            b = previous[x]
            c = previous[x - 3] if x >= 3 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + b) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[x] = (line[x] + pred) & 0xFF
        rows.append(line)
        previous = line
    return rows


def pixel(rows, x, y):
    return tuple(rows[y][3 * x:3 * x + 3])


def level(component):
    return 2 if component > 200 else (1 if component > 40 else 0)


def cube_kind(rows, column, row):
    """The kind of the cube drawn in a cell, or None: a cube is a border in colour k and an
    inner part in colour k + 8 (k = kind + 1, the 16 EGA colours)."""
    x = WELL_LEFT + CELL_W * column
    y = CELL_H * row
    inner = pixel(rows, x + 4, y + 4)
    for k in range(1, 8):
        bright = tuple(2 if (k >> bit) & 1 else 1 for bit in (2, 1, 0))
        if tuple(level(v) for v in inner) != bright:
            continue
        for dx in range(1, CELL_W - 1):
            for dy in range(1, CELL_H - 1):
                if pixel(rows, x + dx, y + dy) != inner:
                    return None
        return k - 1
    return None


def rotate(cells):
    return [(dy - 1, -dx) for dx, dy in cells]


def fits(board, cells, column, row):
    for dx, dy in cells:
        c, r = column + dx, row + dy
        if c < 0 or c >= COLUMNS or r >= ROWS:
            return False
        if r >= 0 and board[r][c]:
            return False
    return True


def lock(board, cells, column, row):
    board = [list(r) for r in board]
    for dx, dy in cells:
        if 0 <= row + dy < ROWS:
            board[row + dy][column + dx] = 1
    return board


def clear_rows(board):
    """Removes full rows from the bottom up, at most four a lock, as the game does."""
    kept = [r for r in board if not all(r)]
    cleared = min(4, ROWS - len(kept))
    full = ROWS - len(kept)
    if full > cleared:
        raise ValueError("more than four full rows")
    return [[0] * COLUMNS for _ in range(cleared)] + kept, cleared


def evaluate(board, cleared):
    heights = []
    holes = 0
    for c in range(COLUMNS):
        top = next((r for r in range(ROWS) if board[r][c]), ROWS)
        heights.append(ROWS - top)
        holes += sum(1 for r in range(top, ROWS) if not board[r][c])
    bumps = sum(abs(heights[i] - heights[i + 1]) for i in range(COLUMNS - 1))
    return -0.51 * sum(heights) + 0.76 * cleared - 0.36 * holes - 0.18 * bumps


def placements(board, kind, column, row):
    """Every reachable rest: (score, turns, shift, board after, rows cleared)."""
    results = []
    cells = SHAPES[kind]
    turned = 0
    for turns in range(4):
        if turns > 0:
            candidate = rotate(cells)
            if fits(board, candidate, column, row):
                cells = candidate
                turned = turns
            else:
                break
        for shift in range(-COLUMNS, COLUMNS + 1):
            step = 1 if shift > 0 else -1
            c = column
            blocked = False
            for _ in range(abs(shift)):
                if not fits(board, cells, c + step, row):
                    blocked = True
                    break
                c += step
            if blocked:
                continue
            r = row
            while fits(board, cells, c, r + 1):
                r += 1
            after, cleared = clear_rows(lock(board, cells, c, r))
            results.append((evaluate(after, cleared), turned, shift, after, cleared))
    return results


def run_shot(sim, lines, work):
    script = os.path.join(work, "plan.txt")
    shot = os.path.join(work, "plan.png")
    if os.path.exists(shot):
        os.remove(shot)
    with open(script, "w") as f:
        f.write("\n".join(lines + ["shot plan.png"]) + "\n")
    subprocess.run([sim, "plan.txt"], cwd=work, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    if not os.path.exists(shot):
        raise RuntimeError("the script ended before its screenshot")
    return read_png(shot)


def cell_is_dark(rows, column, row):
    x = WELL_LEFT + CELL_W * column
    y = CELL_H * row
    return all(pixel(rows, x + dx, y + dy) == (0, 0, 0)
               for dx in range(CELL_W) for dy in range(CELL_H))


def read_well(rows, board):
    """The falling piece (kind, column, row). The stack on the screen must match `board` (a
    stacked cell may carry blood, so it only has to be lit); lemmings in free cells are no
    cubes."""
    piece = []
    for r in range(ROWS):
        for c in range(COLUMNS):
            if board[r][c]:
                if cell_is_dark(rows, c, r):
                    raise RuntimeError("cell %d,%d is empty on the screen" % (c, r))
                continue
            kind = cube_kind(rows, c, r)
            if kind is not None:
                piece.append((c, r, kind))
    kinds = {k for _, _, k in piece}
    if len(piece) != 4 or len(kinds) != 1:
        raise RuntimeError("no falling piece found: %s" % piece)
    kind = kinds.pop()
    cells = {(c, r) for c, r, _ in piece}
    for c, r, _ in piece:
        for dx, dy in SHAPES[kind]:
            column, row = c - dx, r - dy
            if {(column + ex, row + ey) for ex, ey in SHAPES[kind]} == cells:
                return kind, column, row
    raise RuntimeError("the falling piece is not in its spawn shape")


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    sim, head_path, tail_path, wanted, output = sys.argv[1:]
    sim = os.path.abspath(sim)
    with open(head_path) as f:
        lines = f.read().rstrip("\n").split("\n") + ["# game: begin"]
    with open(tail_path) as f:
        tail = f.read().rstrip("\n").split("\n")
    board = [[0] * COLUMNS for _ in range(ROWS)]
    total = 0
    level_rose = False
    with tempfile.TemporaryDirectory() as work:
        rows = None
        while total < int(wanted):
            rows = rows or run_shot(sim, lines, work)
            try:
                kind, column, row = read_well(rows, board)
            except RuntimeError as error:
                failed = output + ".failed"
                with open(failed, "w") as f:
                    f.write("\n".join(lines + ["shot plan.png"]) + "\n")
                sys.exit("plan_game: %s after %d lines (the script so far: %s)"
                         % (error, total, failed))
            score, turns, shift, after, cleared = max(
                placements(board, kind, column, row), key=lambda p: p[0])
            lines += ["key Up", "wait %d ms" % STEP_MS] * turns
            key = "Right" if shift > 0 else "Left"
            lines += ["key %s" % key, "wait %d ms" % STEP_MS] * abs(shift)
            sounds = ["click 0..20"]
            pause = AFTER_DROP_MS
            if cleared:
                sounds.append("rows_cleared")
                pause += ROWS_CLEARED_MS
                total += cleared
                # The level rises once 11 x (level + 1) lines are passed: at level 0 with 12.
                if total > 11 and not level_rose:
                    sounds.append("level_up +0..1500")
                    pause += LEVEL_UP_MS
                    level_rose = True
            drop = len(lines)
            lines += ["key Space", "wait %d ms" % pause]
            # A lemming under the piece holds the game in its cry: the next piece is late.
            rows = run_shot(sim, lines, work)
            try:
                read_well(rows, after)
            except RuntimeError:
                sounds.insert(1, "splat")
                lines.append("wait %d ms" % CRY_MS)
                rows = None
            lines[drop] = "key Space  # sound: " + ", ".join(sounds)
            board = after
        read_well(run_shot(sim, lines, work), board)
    with open(output, "w") as f:
        f.write("\n".join(lines + ["# game: end"] + tail) + "\n")


if __name__ == "__main__":
    main()
