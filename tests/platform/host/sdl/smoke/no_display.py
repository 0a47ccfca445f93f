"""Runs kwadox2 with no display at all: the video BIOS reports no VGA card, so the program
prints its message and ends with status 1."""

import os
import subprocess
import sys

from player_home import PlayerHome

MESSAGE = b"You need at least normal VGA card to run this game ...\n\r"


def main(program):
    with PlayerHome() as home:
        env = home.env(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
            env.pop(name, None)
        try:
            result = subprocess.run([program], cwd=home.start, env=env,
                                    stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        except subprocess.TimeoutExpired:
            print("FAILED: the program did not end within 30 s without a display")
            return 1
    failures = []
    if result.stdout != MESSAGE:
        failures.append(f"stdout was {result.stdout!r}, expected {MESSAGE!r}")
    if result.returncode != 1:
        failures.append(f"exit status {result.returncode}, expected 1")
    for failure in failures:
        print("FAILED:", failure)
    if failures:
        print("stderr:", result.stderr.decode(errors="replace"))
        return 1
    print("no-VGA message printed, exit status 1")
    return 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
