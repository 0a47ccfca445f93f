# SPDX-License-Identifier: GPL-2.0-or-later
"""A hang-up (SIGHUP: the terminal closed, the user logged out) ends kwadox2 through its
normal shutdown, as closing the window does: after a name was typed in the menu, the
program exits with status 0 and the saved score file holds that name."""

import os
import signal
import subprocess
import sys
import tempfile

import window_smoke
import xvfb

NAME_OFFSET = 3
NAME_SIZE = 40


def main(program):
    return xvfb.run_with_xdotool("typing a name in the window",
                                 lambda server: run(program, server))


def run(program, server):
    env = server.env()
    env["SDL_AUDIODRIVER"] = "dummy"
    with tempfile.TemporaryDirectory() as folder:

        def check(game):
            failure = window_smoke.check_window(game, env)
            if failure is None:
                # Any key ends the title; letters in the menu make the player's name.
                window_smoke.press_keys(env, ["space", "h", "u", "p"])
                failure = check_hangup(game, folder)
            return failure

        failure, out, err = window_smoke.run_game([program, "--dir", folder], env, check)
    if failure:
        print("FAILED:", failure)
        print("stdout:", out.decode(errors="replace"))
        print("stderr:", err.decode(errors="replace"))
        return 1
    print("the hang-up ended the program through its shutdown; the name was saved")
    return 0


def check_hangup(game, folder):
    game.send_signal(signal.SIGHUP)
    try:
        status = game.wait(timeout=12)
    except subprocess.TimeoutExpired:
        return "the program did not end within 12 s of the hang-up"
    if status != 0:
        return f"the program ended with status {status} after the hang-up"
    try:
        with open(os.path.join(folder, window_smoke.SCORE_FILE), "rb") as f:
            data = f.read()
    except OSError as error:
        return f"no score file was saved: {error}"
    name = data[NAME_OFFSET:NAME_OFFSET + NAME_SIZE].split(b"\0")[0]
    if name != b"hup":
        return f"the saved name is {name!r}, not b'hup'"
    return None


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
