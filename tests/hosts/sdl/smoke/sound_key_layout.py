# SPDX-License-Identifier: GPL-2.0-or-later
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


def longest_silence(levels):
    """The first and one past the last block of the longest run of silent blocks."""
    best = (0, 0)
    start = None
    for i, level in enumerate(levels + [SILENT + 1]):
        if level <= SILENT and start is None:
            start = i
        elif level > SILENT and start is not None:
            if i - start > best[1] - best[0]:
                best = (start, i)
            start = None
    return best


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
    # The recording starts when the audio device opens, some time after the program did, so
    # the presses are found in it by the silence they bound rather than by their clock times.
    silence = longest_silence(levels)
    expected = second - first
    length = (silence[1] - silence[0]) * BLOCK_S
    print("silence of %.2f s in the recording; the presses were %.2f s apart" %
          (length, expected))
    before = levels[max(0, silence[0] - int(2 / BLOCK_S)):silence[0]]
    after = levels[silence[1]:silence[1] + int(2 / BLOCK_S)]

    def mean(levels):
        return sum(levels) / len(levels) if levels else 0

    print("mean RMS before and after the silence: %d, %d" % (mean(before), mean(after)))
    failures = []
    if length < expected - 1.5:
        failures.append("the music went on after the first press")
    if length > expected + 1.5:
        failures.append("the silence lasted longer than the time between the presses")
    if mean(before) < PLAYING:
        failures.append("the menu's music did not play before the first press")
    if mean(after) < PLAYING:
        failures.append("the music did not come back after the second press")
    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print("the key left of 1 switched the music off and on again on a German layout")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
