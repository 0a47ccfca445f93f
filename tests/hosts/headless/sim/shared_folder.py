# SPDX-License-Identifier: GPL-2.0-or-later
"""Two and then four kwadox2-sim runs, started together on one --dir, each play a game that
makes the table and quit: every round, the score file keeps every run's result."""

import os
import subprocess
import sys
import tempfile

SCORE_FILE = "KWADOX2.HST"
SIZE = 827
NAME_SIZE = 40
KILL_ROWS_OFFSET = 47
ROW_SIZE = 52
ROUNDS = 50
TIMEOUT = 120

# A new name typed over the loaded one, a Kill game of 20 s (it makes the table: saved), the
# high scores, then quit (saved again).
SCRIPT = """seed 77
wait 1300 ms
key Space
wait 1200 ms
{erase}type "{name}"
key Enter
wait 20000 ms
key Esc
wait 1500 ms
key Space
wait 1500 ms
key Space
wait 1500 ms
key Esc
wait 4000 ms
"""


def kill_names(data):
    rows = range(KILL_ROWS_OFFSET, KILL_ROWS_OFFSET + 5 * ROW_SIZE, ROW_SIZE)
    return [data[row:row + NAME_SIZE].split(b"\0")[0].decode() for row in rows]


def round_keeps_all(sim, top, scripts, number):
    folder = os.path.join(top, f"round-{len(scripts)}-{number}")
    os.mkdir(folder)
    runs = [subprocess.Popen([sim, "--dir", folder, script], stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            for script in scripts]
    problems = []
    for run in runs:
        _, err = run.communicate(timeout=TIMEOUT)
        if run.returncode != 0 or err:
            problems.append(f"status {run.returncode}, stderr {err.decode(errors='replace')}")
    with open(os.path.join(folder, SCORE_FILE), "rb") as f:
        data = f.read()
    names = kill_names(data) if len(data) == SIZE else []
    lost = [f"P{i}" for i in range(len(scripts)) if f"P{i}" not in names]
    if lost:
        problems.append(f"lost {lost}; the table holds {names}")
    for problem in problems:
        print(f"{len(scripts)} at once, round {number}: {problem}")
    return not problems


def main(sim):
    failed = 0
    with tempfile.TemporaryDirectory() as top:
        scripts = []
        for i in range(4):
            scripts.append(os.path.join(top, f"script-{i}.txt"))
            with open(scripts[-1], "w") as f:
                f.write(SCRIPT.format(name=f"P{i}", erase="key Backspace\n" * 12))
        for together in (2, 4):
            kept = sum(round_keeps_all(sim, top, scripts[:together], n) for n in range(ROUNDS))
            print(f"{together} at once: every result kept in {kept} of {ROUNDS} rounds")
            failed += ROUNDS - kept
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
