# SPDX-License-Identifier: GPL-2.0-or-later
"""The window's volume, heard through SDL's disk audio driver in a private X server: the title
music at --volume 50 peaks at half the amplitude it has at 100 (within 1 %), at 0 it is
silent, and the volume given is remembered in window.conf."""

import os
import struct
import subprocess
import sys
import time

import xvfb
from player_home import PlayerHome

RUN_S = 3.5
# The part of the output compared: the title music's first seconds.
COMPARED_SAMPLES = 2 * 44100 * 2
TOLERANCE = 0.01


def peak(program, server, volume):
    """The largest sample of the window's output at `volume`, and the remembered settings."""
    with PlayerHome() as home:
        env = home.env(server.env())
        output = os.path.join(home.home, "output.raw")
        env["SDL_AUDIODRIVER"] = "disk"
        env["SDL_DISKAUDIOFILE"] = output
        game = subprocess.Popen([program, "--volume", str(volume)], env=env, cwd=home.start,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        try:
            time.sleep(RUN_S)
            game.terminate()
            game.wait(timeout=15)
        finally:
            if game.poll() is None:
                game.kill()
            game.communicate()
        with open(output, "rb") as file:
            data = file.read(COMPARED_SAMPLES * 2)
        settings = ""
        if os.path.exists(home.settings_file()):
            with open(home.settings_file()) as file:
                settings = file.read()
    samples = struct.unpack("<%dh" % (len(data) // 2), data[:len(data) // 2 * 2])
    return max((abs(sample) for sample in samples), default=0), len(samples), settings


def main(program):
    server = xvfb.XServer()
    if server.display is None:
        print(f"SKIPPED: no X server for the volume test ({server.error})")
        return xvfb.SKIP
    try:
        full, count, _ = peak(program, server, 100)
        if count < COMPARED_SAMPLES or full == 0:
            print(f"SKIPPED: the disk audio driver gave {count} samples peaking at {full}")
            return xvfb.SKIP
        half, _, settings = peak(program, server, 50)
        silent, _, _ = peak(program, server, 0)
    finally:
        server.stop()
    ratio = half / full
    print(f"peaks: {full} at 100 %, {half} at 50 % (ratio {ratio:.4f}), {silent} at 0 %")
    failures = []
    if abs(ratio - 0.5) > 0.5 * TOLERANCE:
        failures.append(f"at 50 % the peak is {ratio:.4f} of the full one")
    if silent != 0:
        failures.append(f"at 0 % the output peaks at {silent}")
    if "volume=50" not in settings.splitlines():
        failures.append(f"the volume was not remembered: {settings!r}")
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
