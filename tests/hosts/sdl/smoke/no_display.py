# SPDX-License-Identifier: GPL-2.0-or-later
"""Runs kwadox2 with no display at all: the video BIOS reports no VGA card, so the program
prints its message and ends with status 1. Started from a folder that holds a score file of
its own, it says that it does not use that file, and leaves it as it was."""

import os
import subprocess
import sys

from player_home import PlayerHome

MESSAGE = b"You need at least normal VGA card to run this game ...\n\r"
SCORE_FILE = "KWADOX2.HST"
OLD_SCORES = bytes(range(256)) * 3 + bytes(59)  # 827 bytes of an older game's file


def run(program, old_file):
    """The run's failures (empty when it went as it should)."""
    with PlayerHome() as home:
        env = home.env(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
            env.pop(name, None)
        old_path = os.path.join(home.start, SCORE_FILE)
        if old_file:
            with open(old_path, "wb") as file:
                file.write(OLD_SCORES)
        try:
            result = subprocess.run([program], cwd=home.start, env=env,
                                    stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        except subprocess.TimeoutExpired:
            return ["the program did not end within 30 s without a display"]
        failures = []
        if result.stdout != MESSAGE:
            failures.append(f"stdout was {result.stdout!r}, expected {MESSAGE!r}")
        if result.returncode != 1:
            failures.append(f"exit status {result.returncode}, expected 1")
        note = f"the {SCORE_FILE} in the current folder is not used".encode()
        if old_file:
            with open(old_path, "rb") as file:
                if file.read() != OLD_SCORES:
                    failures.append(f"the {SCORE_FILE} in the start folder was changed")
            if note not in result.stderr or b"--dir ." not in result.stderr:
                failures.append(f"no note about the old score file: {result.stderr!r}")
        elif note in result.stderr:
            failures.append(f"a note about a score file that is not there: {result.stderr!r}")
        return failures


def main(program):
    failures = run(program, old_file=False) + run(program, old_file=True)
    for failure in failures:
        print("FAILED:", failure)
    if failures:
        return 1
    print("no-VGA message printed, exit status 1; an old score file is named and left alone")
    return 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
