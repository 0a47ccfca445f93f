# SPDX-License-Identifier: GPL-2.0-or-later
"""Starts kwadox2 in a private X server, checks that its window shows a picture, then
closes it the way a window manager's close button does (SDL's quit request) and checks
that the program ends on its own in good time, through its normal shutdown: status 0 and
its score file saved. The window carries the game's icon (_NET_WM_ICON, 64 pixels square,
part of it opaque and part transparent). Once on the title screen, with a fresh home folder:
the scores go to ~/.local/share/kwadox2 and nothing into the folder it was started from; once
in the middle of a game, with --dir: the scores go to that folder."""

import os
import shutil
import signal
import subprocess
import sys
import time

import xvfb
from player_home import PlayerHome

TITLE = "KWADOX2"
DEFAULT_SIZE = (960, 720)
SCORE_FILE = "KWADOX2.HST"
SCORE_FILE_SIZE = 827
ICON_SIDE = 64


def main(program):
    server = xvfb.XServer()
    if server.display is None:
        print(f"SKIPPED: no X server for the window test ({server.error})")
        return xvfb.SKIP
    try:
        status = run(program, server, "on the title screen", [], use_dir=False)
        if shutil.which("xdotool") is None:
            print("SKIPPED: closing during a game (xdotool is not installed)")
            return status
        # Any key ends the title; Enter in the menu starts a game.
        return status or run(program, server, "during a game", ["space", "Return"], use_dir=True)
    finally:
        server.stop()


def press_keys(env, keys):
    window = subprocess.run(["xdotool", "search", "--name", TITLE], env=env,
                            capture_output=True, timeout=10).stdout.split()[0].decode()
    # With no window manager, keys go to the window under the pointer.
    subprocess.run(["xdotool", "mousemove", "--window", window, "480", "360"], env=env,
                   check=True, timeout=10)
    for key in keys:
        time.sleep(2.5)
        subprocess.run(["xdotool", "key", key], env=env, check=True, timeout=10)
    time.sleep(2.5)


def run_game(arguments, env, check, cwd=None):
    """Starts the game, runs check(game) on it and makes sure it has ended afterwards;
    returns what check returned and the game's standard output and error."""
    game = subprocess.Popen(arguments, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        failure = check(game)
    finally:
        if game.poll() is None:
            game.kill()
        out, err = game.communicate()
    return failure, out, err


def run(program, server, when, keys, use_dir):
    with PlayerHome() as home:
        env = home.env(server.env())
        env["SDL_AUDIODRIVER"] = "dummy"  # the audio callback runs, with no sound device
        chosen = os.path.join(home.home, "chosen")
        if use_dir:
            os.mkdir(chosen)
        arguments = ["--dir", chosen] if use_dir else []

        def check(game):
            failure = check_window(game, env)
            if failure is None:
                if keys:
                    press_keys(env, keys)
                failure = check_close(game, chosen if use_dir else home.data_folder())
            return failure

        failure, out, err = run_game([program, *arguments], env, check, cwd=home.start)
        if failure is None and os.listdir(home.start):
            failure = f"the program wrote {os.listdir(home.start)} into its start folder"
    if failure is None and b"did not end" in err:
        failure = "the host gave up waiting for the program to end"
    if failure:
        print(f"FAILED ({when}):", failure)
        print("stdout:", out.decode(errors="replace"))
        print("stderr:", err.decode(errors="replace"))
        return 1
    print(f"window shown and closed cleanly {when}")
    return 0


def check_icon(env):
    """The failure of the window's icon, or None; None too where xprop is not installed. The
    icon is set just after the window is made, so it is looked for a few times."""
    if shutil.which("xprop") is None:
        print("note: xprop is not installed, so the window's icon is not checked")
        return None
    deadline = time.monotonic() + 5
    while True:
        shown = subprocess.run(["xprop", "-name", TITLE, "-notype", "-f", "_NET_WM_ICON",
                                "32c", "=$0+", "_NET_WM_ICON"], env=env, capture_output=True,
                               text=True, timeout=10).stdout
        _, equals, numbers = shown.partition("=")
        if equals or time.monotonic() > deadline:
            break
        time.sleep(0.2)
    values = [int(v) for v in numbers.replace(",", " ").split() if v.isdigit()]
    if values[:2] != [ICON_SIDE, ICON_SIDE] or len(values) < 2 + ICON_SIDE * ICON_SIDE:
        return f"the window's icon is {values[:2]} with {len(values) - 2} pixels: {shown[:80]!r}"
    alphas = {pixel >> 24 for pixel in values[2:2 + ICON_SIDE * ICON_SIDE]}
    if 0 not in alphas or 255 not in alphas:
        return f"the window's icon has no opaque or no transparent pixels ({sorted(alphas)})"
    return None


def check_window(game, env):
    if not xvfb.wait_for_window(env, TITLE, game, timeout=20):
        return f"no window titled {TITLE} appeared (exit status {game.poll()})"
    failure = check_icon(env)
    if failure:
        return failure
    # The picture may still be black while the program fades in: look for a while.
    deadline = time.monotonic() + 15
    while True:
        shot = xvfb.screenshot(env, TITLE)
        if shot is None:
            return "the window could not be captured"
        width, height, colours = shot
        if (width, height) != DEFAULT_SIZE:
            return f"the window is {width}x{height}, not {DEFAULT_SIZE[0]}x{DEFAULT_SIZE[1]}"
        if len(colours) > 1:
            return None
        if time.monotonic() > deadline:
            return f"the window stayed a single colour ({len(colours)} colour)"
        time.sleep(0.5)


def check_close(game, folder):
    # SDL turns SIGTERM into the same quit request as the window's close button.
    game.send_signal(signal.SIGTERM)
    try:
        status = game.wait(timeout=12)
    except subprocess.TimeoutExpired:
        return "the program did not end within 12 s of closing its window"
    if status != 0:
        return f"the program ended with status {status} after its window was closed"
    path = os.path.join(folder, SCORE_FILE)
    if not os.path.exists(path) or os.path.getsize(path) != SCORE_FILE_SIZE:
        return f"the program did not save {SCORE_FILE} in {folder} when its window was closed"
    return None


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
