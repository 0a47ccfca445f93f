# SPDX-License-Identifier: GPL-2.0-or-later
"""Converts the task layouts (tasks.txt) into the TaskTable: 50 records of 90 bytes.

A record is the four quota counts, the goal byte and 17 layout rows of 5 bytes, board row 7
first; each byte holds two cells, the even column in the low nibble. Every task is checked
against the table of expected goals and counts (expected.txt): quota, goal byte, cubes, rocks,
lemmings, and for a rocks goal the number of rows holding a rock. A mismatch fails the build.
"""

import sys

from cpp_source import AssetError, byte_array, write_source

TASK_COUNT = 50
LAYOUT_ROWS = 17
FIRST_BOARD_ROW = 7
COLUMNS = 10
MAX_LEMMINGS = 20


class Task:
    def __init__(self, number, line):
        self.number = number
        self.line = line
        self.quota = None
        self.goal_byte = None
        self.rows = []  # lists of 10 cell nibbles, board row 7 first


def parse_number(path, number, text, limit):
    try:
        value = int(text, 0)
    except ValueError:
        raise AssetError(path, number, f"bad number {text!r}") from None
    if not 0 <= value <= limit:
        raise AssetError(path, number, f"{value} is not 0..{limit}")
    return value


def parse_row(path, number, text):
    if len(text) != COLUMNS or any(ch not in "0123456789abcdefABCDEF" for ch in text):
        raise AssetError(path, number, f"a layout row is {COLUMNS} hex digits, not {text!r}")
    return [int(ch, 16) for ch in text]


def parse_tasks(path):
    tasks = []
    with open(path, encoding="utf-8") as source:
        lines = source.read().splitlines()
    for number, line in enumerate(lines, 1):
        text = line.split(";", 1)[0].strip()
        if not text:
            continue
        words = text.split()
        if words[0] == "task":
            if len(words) != 2 or parse_number(path, number, words[1], 255) != len(tasks) + 1:
                raise AssetError(path, number, f'expected "task {len(tasks) + 1}"')
            tasks.append(Task(len(tasks) + 1, number))
        elif not tasks:
            raise AssetError(path, number, 'the first line is "task 1"')
        elif words[0] == "quota" and len(words) == 5 and tasks[-1].quota is None:
            tasks[-1].quota = [parse_number(path, number, w, 255) for w in words[1:]]
        elif words[0] == "goals" and len(words) == 2 and tasks[-1].goal_byte is None:
            tasks[-1].goal_byte = parse_number(path, number, words[1], 255)
        elif len(words) == 1 and len(tasks[-1].rows) < LAYOUT_ROWS:
            tasks[-1].rows.append(parse_row(path, number, words[0]))
        else:
            raise AssetError(path, number, f"unexpected line {text!r}")
    if len(tasks) != TASK_COUNT:
        raise AssetError(path, len(lines), f"{len(tasks)} tasks, not {TASK_COUNT}")
    for task in tasks:
        if task.quota is None or task.goal_byte is None or len(task.rows) != LAYOUT_ROWS:
            raise AssetError(path, task.line, f"task {task.number} needs a quota line, a goals "
                             f"line and {LAYOUT_ROWS} layout rows")
    return tasks


def parse_expected(path):
    """Rows of: task, four quota counts, goal byte, cubes, rocks, lemmings."""
    expected = {}
    with open(path, encoding="utf-8") as source:
        for number, line in enumerate(source.read().splitlines(), 1):
            text = line.split(";", 1)[0].strip()
            if not text:
                continue
            words = text.split()
            if len(words) != 9:
                raise AssetError(path, number, "expected 9 columns")
            values = [parse_number(path, number, w, 255) for w in words]
            expected[values[0]] = values[1:]
    if sorted(expected) != list(range(1, TASK_COUNT + 1)):
        raise AssetError(path, 1, f"the table lists tasks 1..{TASK_COUNT} once each")
    return expected


def is_cube(v):
    return 1 <= v <= 7


def is_rock(v):
    return v >= 12


def lemmings_in(v):
    return v - 8 if 8 <= v <= 11 else 0


def check_task(path, task, wanted):
    """Fails unless the task's goals and the layout's contents match the table."""
    quota, goal_byte = wanted[:4], wanted[4]
    cells = [v for row in task.rows for v in row]
    found = {
        "quota": task.quota,
        "goal byte": task.goal_byte,
        "cubes": sum(1 for v in cells if is_cube(v)),
        "rocks": sum(1 for v in cells if is_rock(v)),
        "lemmings": sum(lemmings_in(v) for v in cells),
    }
    expected = {"quota": quota, "goal byte": goal_byte, "cubes": wanted[5], "rocks": wanted[6],
                "lemmings": wanted[7]}
    for name, value in expected.items():
        if found[name] != value:
            raise AssetError(path, task.line, f"task {task.number}: {name} {found[name]}, "
                             f"the table says {value}")
    count = goal_byte >> 4
    if count and not goal_byte & 1:
        rock_rows = sum(1 for row in task.rows if any(is_rock(v) for v in row))
        if rock_rows != count:
            raise AssetError(path, task.line, f"task {task.number}: {rock_rows} rows hold "
                             f"rocks, the goal counts {count}")
    for index, row in enumerate(task.rows):
        if all(is_cube(v) or is_rock(v) for v in row):
            raise AssetError(path, task.line, f"task {task.number}: board row "
                             f"{FIRST_BOARD_ROW + index} is full and would vanish at once")
    if found["lemmings"] > MAX_LEMMINGS:
        raise AssetError(path, task.line, f"task {task.number}: more than {MAX_LEMMINGS} "
                         "lemmings")


def task_record(task):
    record = bytearray(task.quota) + bytes([task.goal_byte])
    for row in task.rows:
        for j in range(COLUMNS // 2):
            record.append(row[2 * j] | row[2 * j + 1] << 4)
    return bytes(record)


def main(argv):
    if len(argv) != 4:
        sys.exit("usage: convert_tasks.py tasks.txt expected.txt output.cpp")
    try:
        tasks = parse_tasks(argv[1])
        expected = parse_expected(argv[2])
        for task in tasks:
            check_task(argv[1], task, expected[task.number])
    except AssetError as error:
        sys.exit(str(error))
    table = b"".join(task_record(task) for task in tasks)
    write_source(argv[3], "convert_tasks.py", argv[1:3], "assets/tasks.h",
                 [byte_array("TaskTable", table, size_in_type=True)])


if __name__ == "__main__":
    main(sys.argv)
