# SPDX-License-Identifier: GPL-2.0-or-later
"""Runs kwadox2 where no display answers: with no display named at all, and with an X display
that nothing serves. Each time standard error names what was tried (DISPLAY, WAYLAND_DISPLAY),
nothing is printed on standard output and the exit status is 1. Started from a folder that
holds a score file of its own, it says that it does not use that file, and leaves it as it
was."""

import os
import subprocess
import sys

from player_home import PlayerHome

SCORE_FILE = "KWADOX2.HST"
OLD_SCORES = bytes(range(256)) * 3 + bytes(59)  # 827 bytes of an older game's file
# TCP port 6093 on the loopback: the private X servers of the tests listen on sockets only.
ABSENT_DISPLAY = "127.0.0.1:93"
# (display variables, words standard error must hold)
CASES = [
    ({}, [b"neither DISPLAY nor WAYLAND_DISPLAY is set"]),
    ({"DISPLAY": ABSENT_DISPLAY}, [b"cannot open a window on DISPLAY=" +
                                   ABSENT_DISPLAY.encode()]),
]


def run(program, variables, words, old_file):
    """The run's failures (empty when it went as it should)."""
    with PlayerHome() as home:
        env = home.env(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
            env.pop(name, None)
        env.update(variables)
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
        if result.stdout:
            failures.append(f"stdout was {result.stdout!r}, expected nothing")
        if result.returncode != 1:
            failures.append(f"exit status {result.returncode}, expected 1")
        for word in words:
            if word not in result.stderr:
                failures.append(f"stderr {result.stderr!r} does not say {word!r}")
        note = f"the {SCORE_FILE} in the current folder is not used".encode()
        if old_file:
            with open(old_path, "rb") as file:
                if file.read() != OLD_SCORES:
                    failures.append(f"the {SCORE_FILE} in the start folder was changed")
            if note not in result.stderr or b"--dir ." not in result.stderr:
                failures.append(f"no note about the old score file: {result.stderr!r}")
        elif note in result.stderr:
            failures.append(f"a note about a score file that is not there: {result.stderr!r}")
        return [f"{variables or 'no display'}: {failure}" for failure in failures]


def main(program):
    failures = []
    for variables, words in CASES:
        failures += run(program, variables, words, old_file=False)
    failures += run(program, *CASES[0], old_file=True)
    for failure in failures:
        print("FAILED:", failure)
    if failures:
        return 1
    print("no display: standard error names what was tried, exit status 1; an old score file "
          "is named and left alone")
    return 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
