# SPDX-License-Identifier: GPL-2.0-or-later
"""The window host remembers its window between runs: started with --scale 2 the window is
640 x 480 and the settings file in ~/.config/kwadox2 says so; the next start without options
opens it at that size again; a window resized by the player is reopened at its new size; a
size remembered from a larger screen opens no larger than this one."""

import os
import re
import shutil
import signal
import subprocess
import sys
import time

import xvfb
from player_home import PlayerHome

TITLE = "KWADOX2"
SCREEN = (1280, 1024)  # the private X server's, which has no panels


def window_size(env):
    result = subprocess.run(["xwininfo", "-name", TITLE], env=env, capture_output=True,
                            timeout=10, text=True)
    width = re.search(r"Width: (\d+)", result.stdout)
    height = re.search(r"Height: (\d+)", result.stdout)
    return (int(width.group(1)), int(height.group(1))) if width and height else None


def wait_for_size(env, size, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if window_size(env) == size:
            return True
        time.sleep(0.2)
    return False


def one_run(program, arguments, home, env, expected, resize_to=None):
    """Starts the game, checks its window's size, optionally resizes it, and closes it."""
    game = subprocess.Popen([program, *arguments], cwd=home.start, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        if not xvfb.wait_for_window(env, TITLE, game, timeout=20):
            return f"no window appeared (status {game.poll()})"
        if not wait_for_size(env, expected):
            return f"the window is {window_size(env)}, expected {expected}"
        if resize_to:
            window = subprocess.run(["xdotool", "search", "--name", TITLE], env=env,
                                    capture_output=True, timeout=10).stdout.split()[0]
            subprocess.run(["xdotool", "windowsize", window.decode(), str(resize_to[0]),
                            str(resize_to[1])], env=env, check=True, timeout=10)
            if not wait_for_size(env, resize_to):
                return f"the window did not take the size {resize_to}"
            time.sleep(1)  # the host sees the change
        game.send_signal(signal.SIGTERM)
        if game.wait(timeout=12) != 0:
            return f"status {game.returncode} after closing"
        return None
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()


def settings_text(home):
    try:
        with open(home.settings_file()) as file:
            return file.read()
    except OSError as error:
        return f"({error})"


def check(program, server):
    failures = []
    with PlayerHome() as home:
        env = home.env(server.env())
        env["SDL_AUDIODRIVER"] = "dummy"
        larger_screen = "width=4000\nheight=3000\nfullscreen=0\n"
        steps = [
            (["--scale", "2"], (640, 480), None, "width=640\nheight=480\nfullscreen=0\n"),
            ([], (640, 480), (800, 600), "width=800\nheight=600\nfullscreen=0\n"),
            ([], (800, 600), None, "width=800\nheight=600\nfullscreen=0\n"),
            ([], SCREEN, None, "width=1280\nheight=1024\nfullscreen=0\n", larger_screen),
        ]
        for arguments, expected, resize_to, remembered, *stored in steps:
            what = f"kwadox2 {' '.join(arguments)}".strip()
            if stored:
                with open(home.settings_file(), "w") as file:
                    file.write(stored[0])
                what += " (a size from a larger screen)"
            failure = one_run(program, arguments, home, env, expected, resize_to)
            if failure is None and remembered not in settings_text(home):
                failure = f"the settings file holds {settings_text(home)!r}"
            if failure:
                failures.append(f"{what}: {failure}")
                break
        if os.listdir(home.start):
            failures.append(f"files in the start folder: {os.listdir(home.start)}")
    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print("the window's size was remembered and restored")
    return 1 if failures else 0


def main(program):
    if shutil.which("xwininfo") is None:
        print("SKIPPED: xwininfo is not installed")
        return xvfb.SKIP
    return xvfb.run_with_xdotool("the window's settings",
                                 lambda server: check(program, server))


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
