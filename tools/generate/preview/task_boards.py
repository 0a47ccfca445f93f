# SPDX-License-Identifier: GPL-2.0-or-later
"""Renders the 50 task boards as they look at the start of each task, ten to a row, with the
cubes in their colours, rocks in grey and each lemming as a small green-haired figure.

    python3 tools/generate/preview/task_boards.py assets/tasks/tasks.txt boards.png [first last]
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "convert", "textdata"))

from convert_tasks import FIRST_BOARD_ROW, is_cube, is_rock, lemmings_in, parse_tasks  # noqa
from png_image import Canvas  # noqa: E402

CELL_W, CELL_H = 9, 8
BOARD_W, BOARD_H = 10 * CELL_W, 24 * CELL_H
PER_ROW = 5


def draw_board(canvas, left, top, task):
    canvas.fill(left - 1, top - 1, left + BOARD_W, top + BOARD_H, 8)
    canvas.fill(left, top, left + BOARD_W - 1, top + BOARD_H - 1, 16)
    for index, row in enumerate(task.rows):
        y = top + (FIRST_BOARD_ROW + index) * CELL_H
        for column, v in enumerate(row):
            x = left + column * CELL_W
            if is_cube(v):
                canvas.fill(x, y, x + 8, y + 7, v)
                canvas.fill(x + 1, y + 1, x + 7, y + 6, v + 8)
            elif is_rock(v):
                canvas.fill(x, y, x + 8, y + 7, 20)
                canvas.fill(x + 1, y + 1, x + 6, y + 5, 24)
                canvas.fill(x + 2, y + 1, x + 4, y + 2, 27)
            for n in range(lemmings_in(v)):
                lx = x + 1 + 3 * n
                canvas.fill(lx, y + 1, lx + 1, y + 2, 10)
                canvas.fill(lx, y + 3, lx + 1, y + 6, 9)
                canvas.put(lx, y + 7, 9)


def main(argv):
    tasks = parse_tasks(argv[1])
    first, last = (int(argv[3]), int(argv[4])) if len(argv) > 4 else (1, len(tasks))
    shown = tasks[first - 1:last]
    rows = (len(shown) + PER_ROW - 1) // PER_ROW
    canvas = Canvas(PER_ROW * (BOARD_W + 8) + 4, rows * (BOARD_H + 8) + 4, 7)
    for index, task in enumerate(shown):
        left = 6 + (index % PER_ROW) * (BOARD_W + 8)
        top = 6 + (index // PER_ROW) * (BOARD_H + 8)
        draw_board(canvas, left, top, task)
    canvas.save(argv[2], 2)


if __name__ == "__main__":
    main(sys.argv)
