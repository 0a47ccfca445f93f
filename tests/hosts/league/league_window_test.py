# SPDX-License-Identifier: GPL-2.0-or-later
"""The window game as a league's client, under a private X server: a game played with
--league while the league is down waits in the queue folder; the next start (the league
remembered in the window's settings) sends it, and a game played then is sent when it ends.
Each answer is on standard error; the league's table then holds the rows of the window's
score file exactly (name, score, lemmings killed, lines).

Usage: league_window_test.py KWADOX2 KWADOX2_LEAGUE"""

import glob
import os
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "sdl", "smoke"))

import xvfb  # noqa: E402
from league_fixture import League, free_port  # noqa: E402
from replay_check import (ENTRY_SIZE, SCORE_FILE, TABLES_OFFSET, find_window,  # noqa: E402
                          keys, start_game)
import well_player  # noqa: E402

FAILURES = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        FAILURES.append(what)


def play_one_game(env, window, rows=1):
    """A Kill game from the menu in which the player of well_player clears `rows` rows (the
    score grows with them), then ended with Esc."""
    screen = well_player.Window(env, window)
    if not start_game(env, window, screen):
        return False
    well_player.Player(screen).clear_rows(rows)
    keys(env, window, "Escape")
    return True


def quit_game(env, window, program, timeout=60):
    deadline = time.monotonic() + timeout
    while program.poll() is None and time.monotonic() < deadline:
        keys(env, window, "Escape", delay=1.0, check=False)
    program.wait(timeout=30)


def run_window(game, env, folder, *options, games=1, wait_for=None):
    """Runs the window game, plays `games` games, waits until standard error has
    `wait_for` lines from the league (sent at start or after the games), quits; its
    standard error and the window's title then."""
    errors_path = os.path.join(folder, "window-%d.err" % time.monotonic_ns())
    with open(errors_path, "wb") as errors:
        program = subprocess.Popen([game, "--dir", os.path.join(folder, "dos"), "--scale", "2",
                                    *options], env=env, stdout=subprocess.DEVNULL,
                                   stderr=errors)
    window = find_window(env, program.pid)
    if window is None:
        program.kill()
        return None, ""
    for _ in range(games):
        play_one_game(env, window)
        time.sleep(6)  # the game over and the table, then the menu
    deadline = time.monotonic() + 30
    while wait_for and time.monotonic() < deadline:
        with open(errors_path, encoding="utf-8", errors="replace") as errors:
            if sum("league" in line for line in errors) >= wait_for:
                break
        time.sleep(0.2)
    time.sleep(0.5)
    title = subprocess.run(["xdotool", "getwindowname", window], env=env, capture_output=True,
                           text=True).stdout.strip()
    quit_game(env, window, program)
    with open(errors_path, encoding="utf-8", errors="replace") as errors:
        return errors.read(), title


def score_rows(folder):
    """The Kill rows of the window's score file that hold a game."""
    with open(os.path.join(folder, "dos", SCORE_FILE), "rb") as score_file:
        data = score_file.read()
    rows = []
    for rank in range(5):
        at = TABLES_OFFSET + ENTRY_SIZE * rank
        name = data[at:at + 40].split(b"\0")[0].decode("latin-1")
        score, _check, killed, lines = struct.unpack_from("<iIHH", data, at + 40)
        if score > 0:
            rows.append((name, score, killed, lines))
    return rows


def main():
    game, league_binary = sys.argv[1:3]
    server = xvfb.XServer()
    if server.display is None:
        print("SKIPPED:", server.error)
        return xvfb.SKIP
    try:
        with tempfile.TemporaryDirectory(prefix="league-window-") as folder:
            os.makedirs(os.path.join(folder, "dos"))
            env = dict(os.environ, DISPLAY=server.display, SDL_AUDIODRIVER="dummy",
                       XDG_CONFIG_HOME=os.path.join(folder, "config"),
                       XDG_DATA_HOME=os.path.join(folder, "data"))
            port = free_port()
            url = "http://127.0.0.1:%d" % port
            errors, _ = run_window(game, env, folder, "--league", url, wait_for=1)
            check(errors is not None, "the window opens")
            queued = glob.glob(os.path.join(folder, "dos", "league-queue", "*.kx2r"))
            check("cannot be reached" in (errors or "") and len(queued) == 1,
                  "with the league down the game waits in the queue: %r" % (errors or "")[-300:])
            league = League(league_binary, os.path.join(folder, "league.sqlite"), folder,
                            "--port", str(port))
            try:
                errors, title = run_window(game, env, folder, wait_for=2)
                answers = [line for line in (errors or "").splitlines() if "league:" in line]
                check(len(answers) == 2 and all("rank" in line for line in answers),
                      "the queued game is sent at the start, the new one at its end: %s" %
                      answers)
                last = answers[-1].split(": ", 1)[-1] if answers else "?"
                check(title.startswith("KWADOX2") and title.endswith(last),
                      "the window's title shows the last answer: %r" % title)
                check(not glob.glob(os.path.join(folder, "dos", "league-queue", "*.kx2r")),
                      "the queue is empty")
                _, table = league.json("/api/v1/tables/kill")
                served = sorted((row["name"], row["score"], row["killed"], row["lines"])
                                for row in table["rows"])
                rows = sorted(score_rows(folder))
                check(len(rows) == 2 and served == rows,
                      "the league's table holds the score file's rows exactly: %s, %s" %
                      (served, rows))
                _, _, html = league.request("GET", "/tables/kill")
                check(all(">%d<" % score in html.decode() for _, score, _, _ in rows),
                      "and its HTML page shows them")
            finally:
                league.stop()
            with open(os.path.join(folder, "config", "kwadox2", "window.conf"),
                      encoding="utf-8") as settings:
                check("league=" + url in settings.read(), "the league is remembered")
    finally:
        server.stop()
    if FAILURES:
        print("%d check(s) failed" % len(FAILURES))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
