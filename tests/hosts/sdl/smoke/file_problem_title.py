# SPDX-License-Identifier: GPL-2.0-or-later
"""A score file kwadox2 cannot read (here a FIFO in its place) is named on standard error
and in the window's title, and the program neither hangs on it nor replaces it."""

import os
import signal
import stat
import subprocess
import sys
import tempfile
import time

import window_smoke
import xvfb

NOTE = "KWADOX2 - cannot read KWADOX2.HST: not a regular file"


def title_shown(env, game, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and game.poll() is None:
        found = subprocess.run(["xdotool", "search", "--name", "^" + NOTE], env=env,
                               capture_output=True, timeout=10)
        if found.returncode == 0:
            return True
        time.sleep(0.2)
    return False


def main(program):
    return xvfb.run_with_xdotool("reading the window's title",
                                 lambda server: run(program, server))


def run(program, server):
    env = server.env()
    env["SDL_AUDIODRIVER"] = "dummy"
    with tempfile.TemporaryDirectory() as folder:
        fifo = os.path.join(folder, "KWADOX2.HST")
        os.mkfifo(fifo)
        failure, out, err = window_smoke.run_game([program, "--dir", folder], env,
                                                  lambda game: check_run(game, env, fifo))
    text = err.decode(errors="replace")
    if failure is None and "kwadox2: KWADOX2.HST not saved: not a regular file" not in text:
        failure = "standard error does not say why the file was not saved"
    if failure:
        print("FAILED:", failure)
        print("stdout:", out.decode(errors="replace"))
        print("stderr:", text)
        return 1
    print("the file problem was shown in the title and on standard error")
    return 0


def check_run(game, env, fifo):
    if not title_shown(env, game, timeout=20):
        return f"no window titled '{NOTE}...' appeared"
    game.send_signal(signal.SIGTERM)
    try:
        status = game.wait(timeout=12)
    except subprocess.TimeoutExpired:
        return "the program did not end within 12 s"
    if status != 0:
        return f"the program ended with status {status}"
    if not stat.S_ISFIFO(os.lstat(fifo).st_mode):
        return "the FIFO was replaced"
    return None


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
