"""A game played in the window under Xvfb with xdotool is kept as a replay; the replay
verifies headless to the score, killed and lines the window's score file holds, and shown
again with --replay it ends on the game's final picture."""

import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

import xvfb

TITLE = "KWADOX2"
SCORE_FILE = "KWADOX2.HST"
TABLES_OFFSET = 47
ENTRY_SIZE = 52
TABLE_SIZE = 5 * ENTRY_SIZE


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
    """The title, height 5 in the menu (five lemmings in the well), then a Kill game of
    pieces moved, turned and dropped in every part of the well until it tops out."""
    time.sleep(1.5)
    keys(env, window, "space", delay=1.5)
    keys(env, window, "Up", "Up", "Up", "Up", "Up", delay=0.25)
    keys(env, window, "Return", delay=3.0)
    moves = [["Left"] * 4, ["Right"] * 4, ["Up", "Left", "Left"], ["Up", "Up", "Right", "Right"],
             [], ["Left"] * 2, ["Right"], ["Up", "Right"] * 2]
    for piece in range(40):
        keys(env, window, *moves[piece % len(moves)], delay=0.08)
        keys(env, window, "space", delay=0.6)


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
            program = subprocess.Popen([game, "--dir", directory], cwd=directory, env=env)
            window = find_window(env, program.pid)
            if window is None:
                program.kill()
                print("FAIL: no window")
                return 1
            play(env, window)
            time.sleep(12)  # the game over waits, then the table
            keys(env, window, "space", delay=1.5)
            keys(env, window, "Escape", delay=0.5)
            program.wait(timeout=30)
            replays = sorted(glob.glob(os.path.join(directory, "replays", "*.kx2r")))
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
            if killed == 0:
                # The seed is the time of day: most games crush some of the five lemmings.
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
