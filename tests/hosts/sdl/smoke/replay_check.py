# SPDX-License-Identifier: GPL-2.0-or-later
"""A game played in the window under Xvfb with xdotool is kept as a replay; the replay
verifies headless to the score, killed and lines the window's score file holds, and shown
again with --replay it ends on the game's final picture. The game is played by the player of
well_player, which reads the pieces off the window and clears enough rows for the level to
rise, crushing the lemmings that drop in as it goes."""

import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

import well_player
import xvfb

TITLE = "KWADOX2"
SCORE_FILE = "KWADOX2.HST"
TABLES_OFFSET = 47
ENTRY_SIZE = 52
TABLE_SIZE = 5 * ENTRY_SIZE
# Rows to clear: from level 0 the level rises once more than 10 have gone.
LINES = 11


def keys(env, window, *names, delay=0.15, check=True):
    for name in names:
        subprocess.run(["xdotool", "key", "--window", window, name], env=env, check=check,
                       timeout=10, stderr=subprocess.DEVNULL)
        time.sleep(delay)


def find_window(env, pid, timeout=20):
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = windows(env, pid)
        if found:
            return found[0]
        time.sleep(0.2)
    return None


def windows(env, pid):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name",
                            TITLE], env=env, capture_output=True, text=True)
    return found.stdout.split() if found.returncode == 0 else []


def play(env, window):
    """The title, then a Kill game from an empty well at level 0 in which the player of
    well_player clears LINES rows (and so the level rises), moving, turning and dropping
    each piece where it fits best; lemmings drop in with each row cleared and are crushed
    where pieces land on them. The rows it cleared."""
    screen = well_player.Window(env, window)
    keys(env, window, "space")
    if not start_game(env, window, screen):
        print("FAIL: the game did not start")
        return 0
    player = well_player.Player(screen)
    started = time.monotonic()
    cleared = player.clear_rows(LINES)
    print(f"the player cleared {cleared} rows with {player.pieces} pieces in "
          f"{time.monotonic() - started:.1f} s")
    return cleared


def start_game(env, window, screen, presses=5):
    """Enter until the game's screen shows: its well dark but for the first piece (the title
    and the menu light the same place up)."""
    for _ in range(presses):
        keys(env, window, "Return", delay=0)
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            lit = screen.lit_cells()
            if lit is not None and len(lit) == 4 and well_player.pieces_among(lit):
                return True
            time.sleep(0.1)
    return False


def end_game(env, window, program, directory, timeout=60):
    """Esc ends the game; once its replay is kept (after the game over and the table), Esc
    quits. The replays kept."""
    keys(env, window, "Escape")
    deadline = time.monotonic() + timeout
    replays = []
    while not replays and time.monotonic() < deadline and program.poll() is None:
        time.sleep(0.2)
        replays = glob.glob(os.path.join(directory, "replays", "*.kx2r"))
    while program.poll() is None and time.monotonic() < deadline:
        keys(env, window, "Escape", delay=1.0, check=False)
    program.wait(timeout=30)
    return sorted(replays)


def best_row(directory, mode=0):
    with open(os.path.join(directory, SCORE_FILE), "rb") as f:
        data = f.read()
    at = TABLES_OFFSET + TABLE_SIZE * mode
    name = data[at:at + 40].split(b"\0")[0].decode("latin-1")
    score, _check, killed, lines = struct.unpack_from("<iIHH", data, at + 40)
    return name, score, killed, lines


def verify(sim, replay):
    return subprocess.run([sim, "--verify", replay], capture_output=True, text=True, timeout=60)


def main():
    game, sim = sys.argv[1], sys.argv[2]
    server = xvfb.XServer()
    if server.display is None:
        print("skipped:", server.error)
        return xvfb.SKIP
    failures = []
    try:
        with tempfile.TemporaryDirectory() as directory:
            env = dict(os.environ, DISPLAY=server.display, SDL_AUDIODRIVER="dummy",
                       XDG_CONFIG_HOME=os.path.join(directory, "config"),
                       XDG_DATA_HOME=os.path.join(directory, "data"))
            program = subprocess.Popen([game, "--dir", directory, "--scale", "2"],
                                       cwd=directory, env=env)
            window = find_window(env, program.pid)
            if window is None:
                program.kill()
                print("FAIL: no window")
                return 1
            cleared = play(env, window)
            replays = end_game(env, window, program, directory)
            if cleared < LINES:
                failures.append(f"the player cleared {cleared} rows, not {LINES}")
            if len(replays) != 1:
                print("FAIL: replays kept:", replays)
                return 1
            if os.environ.get("KX_KEEP_REPLAY"):
                shutil.copy(replays[0], os.environ["KX_KEEP_REPLAY"])
            name, score, killed, lines = best_row(directory)
            print(f"score file: score {score}, killed {killed}, lines {lines}")
            result = verify(sim, replays[0])
            print(result.stdout, end="")
            if result.returncode != 0:
                failures.append(f"--verify exited {result.returncode}")
            for label, value in (("score", score), ("killed", killed), ("lines", lines)):
                if f"{label:8}: {value}\n" not in result.stdout:
                    failures.append(f"--verify does not give {label} {value}")
            if lines < LINES:
                failures.append(f"the score file holds {lines} rows: the level did not rise")
            if killed == 0:
                # The seed is the time of day: most games crush some of the lemmings.
                print("note: no lemming was crushed in this game")

            # One byte changed anywhere past the magic and the format (in the input, the
            # claimed score, the settings, the check values): not verified, and why.
            data = open(replays[0], "rb").read()
            spots = [("byte %d" % at, at) for at in range(6, len(data), len(data) // 12)]
            spots += [("an input byte", len(data) // 2), ("the claimed score", len(data) - 8 - 12)]
            for what, at in spots:
                changed = os.path.join(directory, "changed.kx2r")
                with open(changed, "wb") as f:
                    f.write(data[:at] + bytes([data[at] ^ 0x04]) + data[at + 1:])
                result = verify(sim, changed)
                if result.returncode != 1 or "not verified:" not in result.stdout:
                    failures.append(f"--verify with {what} changed exited {result.returncode}")
                if what[0] != "b":
                    print(f"{what} changed:", result.stdout.split("not verified:")[-1].strip())

            score_file = open(os.path.join(directory, SCORE_FILE), "rb").read()
            viewer = subprocess.Popen([game, "--replay", replays[0]], cwd=directory, env=env,
                                      stdout=subprocess.PIPE, text=True)
            window = find_window(env, viewer.pid)
            if window is not None:
                keys(env, window, "8", delay=0.2)
            # The viewer says how the game ended as it reaches the end, then keeps the
            # window until it is closed.
            shown = viewer.stdout.readline()
            print(shown, end="")
            if "ended on the game's final picture" not in shown:
                failures.append("--replay did not end on the game's final picture")
            window = find_window(env, viewer.pid)
            if window is not None:
                # The window goes as the key arrives, which xdotool may take amiss.
                keys(env, window, "Escape", check=False)
            viewer.communicate(timeout=30)
            if viewer.returncode != 0:
                failures.append(f"--replay exited {viewer.returncode}")
            if open(os.path.join(directory, SCORE_FILE), "rb").read() != score_file:
                failures.append("--replay changed the score file")
    finally:
        server.stop()
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
