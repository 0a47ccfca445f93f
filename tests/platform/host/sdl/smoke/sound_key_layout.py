"""The sound key on a German keyboard: there the key left of 1 is a dead key, which types
nothing. kwadox2 runs in a private X server with the German layout and its audio written by
SDL's disk driver; in the menu that key is pressed twice. The music must fall silent after the
first press and come back after the second."""

import array
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

import window_smoke
import xvfb

RATE = 44100  # stereo frames of 16-bit samples a second, as the program opens its audio
TILDE_KEYCODE = "49"  # the X key code of the key left of 1
SETTLE_S = 4  # the menu plays this long before the first press and after each press
BLOCK_S = 0.25
SILENT = 100  # RMS of a block without music
PLAYING = 500


def main(program):
    if shutil.which("setxkbmap") is None:
        print("SKIPPED: the German layout needs setxkbmap")
        return xvfb.SKIP
    return xvfb.run_with_xdotool("the sound key on a German layout",
                                 lambda server: run(program, server))


def press_sound_key_twice(program, env, folder):
    """Runs the program through the title into the menu, presses the key twice; returns the
    times of the two presses in seconds from the program's start, or a failure text."""
    started = time.monotonic()
    game = subprocess.Popen([program, "--dir", folder], env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        failure = window_smoke.check_window(game, env)
        if failure:
            return failure
        window_smoke.press_keys(env, ["space"])  # past the title, into the menu
        presses = []
        for _ in range(2):
            time.sleep(SETTLE_S)
            presses.append(time.monotonic() - started)
            subprocess.run(["xdotool", "key", TILDE_KEYCODE], env=env, check=True, timeout=10)
        time.sleep(SETTLE_S)
        subprocess.run(["xdotool", "key", "Escape"], env=env, check=True, timeout=10)
        status = game.wait(timeout=20)
        if status != 0:
            return f"the program ended with status {status}"
        return presses
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()


def loudness(path):
    """The RMS of every block of the recording."""
    samples = array.array("h")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    block = int(BLOCK_S * RATE) * 2
    return [math.sqrt(sum(s * s for s in samples[i:i + block]) / block)
            for i in range(0, len(samples) - block + 1, block)]


def blocks(levels, from_s, to_s):
    return levels[max(0, int(from_s / BLOCK_S)):max(0, int(to_s / BLOCK_S))]


def run(program, server):
    env = server.env()
    if subprocess.run(["setxkbmap", "de"], env=env, timeout=10).returncode != 0:
        print("SKIPPED: the German layout could not be set")
        return xvfb.SKIP
    with tempfile.TemporaryDirectory() as folder:
        recording = os.path.join(folder, "audio.raw")
        env["SDL_AUDIODRIVER"] = "disk"
        env["SDL_DISKAUDIOFILE"] = recording
        presses = press_sound_key_twice(program, env, folder)
        if isinstance(presses, str):
            print("FAILED:", presses)
            return 1
        levels = loudness(recording)
    first, second = presses
    # A second of slack on each side of every press for the host's timing.
    before = blocks(levels, first - 3, first - 1)
    between = blocks(levels, first + 1, second - 0.5)
    after = blocks(levels, second + 1, second + 3)
    def mean(levels):
        return sum(levels) / len(levels) if levels else 0

    print("mean RMS before, between and after the presses: %d, %d, %d; loudest between: %d" %
          (mean(before), mean(between), mean(after), max(between, default=0)))
    failures = []
    if mean(before) < PLAYING:
        failures.append("the menu's music did not play before the first press")
    if not between or max(between) > SILENT:
        failures.append("the music went on after the first press")
    if mean(after) < PLAYING:
        failures.append("the music did not come back after the second press")
    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print("the key left of 1 switched the music off and on again on a German layout")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
