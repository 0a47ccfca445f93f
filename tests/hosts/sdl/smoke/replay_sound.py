# SPDX-License-Identifier: GPL-2.0-or-later
"""The replay viewer's sound. A short game is played in the window under Xvfb with its audio
written by SDL's disk driver, and shown again with --replay three times, its audio written
too: at speed 1 from start to end, which must sound like the game did (heard wherever the game
was, and about as loud); paused for a while (with single steps), resumed and then
run at speed 8, which must be silent exactly while paused and from the speed-up on; and with
--no-sound, silent until the sound key switches it on. Every view must still end on the
game's final picture: sound does not change the machine's run."""

import array
import glob
import math
import os
import subprocess
import sys
import tempfile
import time

import replay_check
import sound_key_layout
import xvfb

BLOCK_S = sound_key_layout.BLOCK_S
SILENT = sound_key_layout.SILENT
PLAYING = sound_key_layout.PLAYING
FINE_S = 0.05  # the step of the search for the shift between two recordings
MAX_SHIFT_S = 2.0  # how far apart in time the two recordings may start
CLOSE = 0.1  # loudness this close to the game's counts as the same, when lining them up
HEARD = 0.95  # the least share of the viewer's blocks heard where the game's are
LOUDER = 1.25  # how much louder or softer than the game's the viewer's sound may typically be
PAUSE_S = 2.5
QUIET_S = 3.0
SOUND_KEY = sound_key_layout.TILDE_KEYCODE


def record_game(game, env, folder):
    """A Kill game of a few pieces, quit with Esc; the replay it was kept as, or None."""
    program = subprocess.Popen([game, "--dir", folder], env=env, stdout=subprocess.DEVNULL)
    try:
        window = replay_check.find_window(env, program.pid)
        if window is None:
            return None
        time.sleep(1.5)
        replay_check.keys(env, window, "space", delay=1.5)
        replay_check.keys(env, window, "Return", delay=2.0)
        for _ in range(5):
            replay_check.keys(env, window, "Left", "Left", "space", delay=0.3)
        replay_check.keys(env, window, "Escape")
        # The replay is written as the game ends, after the game over and the table.
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and program.poll() is None:
            found = glob.glob(os.path.join(folder, "replays", "*.kx2r"))
            if found:
                return found[0]
            time.sleep(0.2)
        return None
    finally:
        if program.poll() is None:
            program.terminate()
        program.wait(timeout=30)


def view(game, env, replay, options, keys_while_playing):
    """Shows the replay, pressing keys_while_playing(window) once its window is up; returns
    the line the viewer printed at the game's end and its exit status."""
    viewer = subprocess.Popen([game, "--replay", replay] + options, env=env, stdout=subprocess.PIPE,
                              text=True)
    try:
        window = replay_check.find_window(env, viewer.pid)
        if window is None:
            return "no window", 1
        keys_while_playing(window)
        shown = viewer.stdout.readline()
        time.sleep(1.5)  # the ended replay's picture stays, and stays silent
        replay_check.keys(env, window, "Escape", check=False)
        viewer.communicate(timeout=30)
        return shown, viewer.returncode
    finally:
        if viewer.poll() is None:
            viewer.kill()
            viewer.wait()


def agreement(game, shown):
    """The share of the viewer's blocks whose loudness is within CLOSE of the game's block in
    the same place, or of the next one: the sound of a busy machine may skip a little (where
    the sound device came late), and the viewer's then goes on a block further on."""
    if not shown:
        return 0.0
    at = 0
    same = 0
    for level in shown:
        for k in range(at, min(len(game), at + 2)):
            if abs(game[k] - level) <= CLOSE * max(game[k], SILENT):
                same += 1
                at = k
                break
        at += 1
    return same / len(shown)


def energies(path):
    """The mean square of every FINE_S of the recording."""
    samples = array.array("h")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    block = int(FINE_S * sound_key_layout.RATE) * 2
    return [sum(s * s for s in samples[i:i + block]) / block
            for i in range(0, len(samples) - block + 1, block)]


def curve(fine, start):
    """The loudness of every BLOCK_S from fine block `start` on."""
    per = int(round(BLOCK_S / FINE_S))
    return [math.sqrt(sum(fine[i:i + per]) / per)
            for i in range(max(0, start), len(fine) - per + 1, per)]


def likeness(game_path, view_path):
    """How the viewer's sound follows the game's, lined up at the shift of up to MAX_SHIFT_S
    where their loudness agrees best: the share of the viewer's blocks heard where the game's
    are, the median ratio of the viewer's loudness to the game's there, and the shift in
    seconds. The viewer's silence after the game's end (where the game went on) is left out.
    A busy machine's sound may skip here and there, which moves the blocks after it against
    the game's; neither figure needs every block to line up."""
    game, shown = energies(game_path), energies(view_path)
    runs = silent_runs(curve(shown, 0))
    if runs and runs[-1][1] * BLOCK_S >= len(shown) * FINE_S - BLOCK_S:
        shown = shown[:int(runs[-1][0] * BLOCK_S / FINE_S)]
    steps = int(MAX_SHIFT_S / FINE_S)
    _, shift = max((agreement(curve(game, s), curve(shown, -s)), s)
                   for s in range(-steps, steps + 1))
    pairs = [(g, v) for g, v in zip(curve(game, shift), curve(shown, -shift)) if g > SILENT]
    if not pairs:
        return 0.0, 0.0, shift * FINE_S
    heard = sum(v > SILENT for _, v in pairs) / len(pairs)
    ratios = sorted(v / g for g, v in pairs)
    return heard, ratios[len(ratios) // 2], shift * FINE_S


def silent_runs(levels, shortest=3):
    """(first, end) of every run of at least `shortest` silent blocks."""
    runs = []
    start = None
    for i, level in enumerate(levels + [SILENT + 1]):
        if level <= SILENT and start is None:
            start = i
        elif level > SILENT and start is not None:
            if i - start >= shortest:
                runs.append((start, i))
            start = None
    return runs


def check_silences(levels, what, silences, starts_silent=False):
    """The recording is silent for about each of `silences` seconds in turn (the last until
    its end) and heard between them, and from its start unless it `starts_silent`."""
    runs = silent_runs(levels)
    print(f"{what}: silent", ", ".join("%.2f-%.2f s" % (a * BLOCK_S, b * BLOCK_S)
                                       for a, b in runs), "of %.2f s" % (len(levels) * BLOCK_S))
    if len(runs) != len(silences):
        return [f"{what}: {len(runs)} silences, not {len(silences)}"]
    failures = []
    if (runs[0][0] == 0) != starts_silent:
        failures.append(f"{what}: " + ("heard from the start" if starts_silent
                                       else "silent at the start"))
    for (start, end), length in zip(runs[:-1], silences):
        if abs((end - start) * BLOCK_S - length) > 1.0:
            failures.append(f"{what}: silent for {(end - start) * BLOCK_S:.2f} s, not {length} s")
    for (_, end), (start, _) in zip(runs, runs[1:]):
        if sum(levels[end:start]) / (start - end) < PLAYING:
            failures.append(f"{what}: the sound did not come back at {end * BLOCK_S:.2f} s")
    if runs[-1][1] != len(levels):
        failures.append(f"{what}: the sound came back before the end")
    return failures


def check_view(shown, status, what):
    print(f"{what}:", shown.strip())
    if status != 0 or "ended on the game's final picture" not in shown:
        return [f"{what}: the replay did not end on the game's final picture ({status})"]
    return []


def run(game, server):
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        env = server.env()
        env.update(SDL_AUDIODRIVER="disk", XDG_CONFIG_HOME=os.path.join(folder, "config"),
                   XDG_DATA_HOME=os.path.join(folder, "data"))
        recordings = {name: os.path.join(folder, name + ".raw")
                      for name in ("game", "view", "paused", "quiet")}
        env["SDL_DISKAUDIOFILE"] = recordings["game"]
        replay = record_game(game, env, folder)
        if replay is None:
            print("FAILED: the game was not kept as a replay")
            return 1

        env["SDL_DISKAUDIOFILE"] = recordings["view"]
        failures += check_view(*view(game, env, replay, [], lambda window: None), "at speed 1")

        titles = []

        def title(window):
            return subprocess.run(["xdotool", "getwindowname", window], env=env,
                                  capture_output=True, text=True, timeout=10).stdout.strip()

        def pause_step_and_speed_up(window):
            time.sleep(3)
            replay_check.keys(env, window, "space", delay=0.5)
            titles.append(title(window))
            replay_check.keys(env, window, "period", "period", delay=0.5)
            time.sleep(PAUSE_S - 1.5)
            replay_check.keys(env, window, "space", delay=2.5)
            replay_check.keys(env, window, "8", delay=0.3)
            titles.append(title(window))

        env["SDL_DISKAUDIOFILE"] = recordings["paused"]
        failures += check_view(*view(game, env, replay, [], pause_step_and_speed_up),
                               "paused, then at speed 8")
        print(f"the viewer's titles, paused and at speed 8: {titles}")
        if len(titles) != 2 or "paused" not in titles[0] or "speed 8" not in titles[1]:
            failures.append(f"the titles do not say paused, then speed 8: {titles}")

        def sound_on_and_speed_up(window):
            time.sleep(QUIET_S)
            replay_check.keys(env, window, SOUND_KEY, delay=2.5)
            replay_check.keys(env, window, "8", delay=0)

        env["SDL_DISKAUDIOFILE"] = recordings["quiet"]
        failures += check_view(*view(game, env, replay, ["--no-sound"], sound_on_and_speed_up),
                               "with --no-sound, then the sound key")

        heard, louder, shift = likeness(recordings["game"], recordings["view"])
        levels = {name: sound_key_layout.loudness(recordings[name]) for name in ("paused", "quiet")}
    print("at speed 1 the viewer is heard in %.1f %% of the game's heard quarter seconds, %.2f "
          "times as loud (shifted %.2f s)" % (100 * heard, louder, shift))
    if heard < HEARD:
        failures.append(f"at speed 1 the replay is not heard where the game was ({heard:.3f})")
    if not 1 / LOUDER <= louder <= LOUDER:
        failures.append(f"at speed 1 the replay is not as loud as the game ({louder:.2f} times)")
    failures += check_silences(levels["paused"], "paused, then at speed 8", [PAUSE_S, None])
    # The window opens a moment after the recording starts.
    failures += check_silences(levels["quiet"], "with --no-sound", [QUIET_S + 0.5, None],
                               starts_silent=True)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


def main(game):
    return xvfb.run_with_xdotool("the replay viewer's sound", lambda server: run(game, server))


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
