# SPDX-License-Identifier: GPL-2.0-or-later
"""The programs' command lines as a player meets them: --help and --version answer on standard
output with status 0; an unknown option or a bad value gives a one-line message and the usage
hint on standard error and status 2, and runs nothing."""

import os
import subprocess
import sys

from player_home import PlayerHome

GAME_OPTIONS = ["--fullscreen", "--window", "--scale", "--dir", "--no-sound", "--no-music",
                "--no-mouse", "--league", "--no-league", "--help", "--version"]
SIM_OPTIONS = ["--wav", "--dir", "--record", "--help", "--version"]
LEAGUE_OPTIONS = ["--listen", "--port", "--db", "--page", "--access-log", "--max-body",
                  "--max-play", "--verify-time", "--per-minute", "--queue", "--workers",
                  "--threads", "--behind-proxy", "--help", "--version"]


def run(program, arguments, home):
    return subprocess.run([program, *arguments], cwd=home.start, env=home.env(os.environ),
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=30)


def check(program, options, bad_runs, failures):
    name = os.path.basename(program)
    with PlayerHome() as home:
        help_run = run(program, ["--help"], home)
        if help_run.returncode != 0 or help_run.stderr:
            failures.append(f"{name} --help: status {help_run.returncode}, {help_run.stderr!r}")
        for option in options:
            if option not in help_run.stdout.decode():
                failures.append(f"{name} --help does not mention {option}")
        version = run(program, ["--version"], home)
        words = version.stdout.decode().split()
        if version.returncode != 0 or len(words) != 2 or words[0] != name:
            failures.append(f"{name} --version: status {version.returncode}, {version.stdout!r}")
        for arguments in bad_runs:
            result = run(program, arguments, home)
            lines = result.stderr.decode().splitlines()
            expected_hint = f"Try '{name} --help' for more information."
            if (result.returncode != 2 or len(lines) != 2 or not lines[0].startswith(name + ": ")
                    or lines[1] != expected_hint or result.stdout):
                failures.append(f"{name} {' '.join(arguments)}: status {result.returncode}, "
                                f"stderr {result.stderr!r}")
        if os.listdir(home.start) or os.listdir(home.home):
            failures.append(f"{name} wrote files although it only answered its command line")


def main(game, sim, league=None):
    failures = []
    check(game, GAME_OPTIONS,
          [["--bogus"], ["--scale", "x"], ["--scale=0"], ["--dir", "/nonexistent/folder"],
           ["--league", "ftp://example.org"], ["--league", "http://x/path"], ["extra"]],
          failures)
    check(sim, SIM_OPTIONS, [["--bogus", "a.txt"], [], ["--dir", "/nonexistent", "a.txt"],
                             ["--record", "--verify", "a.kx2r"]], failures)
    if league:
        check(league, LEAGUE_OPTIONS, [["--bogus"], ["--port", "70000"], ["--workers", "0"],
                                       ["--max-body", "x"], ["extra"]], failures)
    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print("the programs answer --help and --version and refuse bad command lines")
    return 1 if failures else 0


if __name__ == "__main__":
    # kwadox2-league comes third where the build has it.
    sys.exit(main(*(os.path.abspath(program) for program in sys.argv[1:4] if program)))
