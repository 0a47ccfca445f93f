#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Measures what a player hears in a kwadox2-sim script: the effects at the moments of their
events, the music throughout, clicks, clipping, levels and the exit.

    audio_check.py SIM RENDER_EFFECT SCRIPT SAMPLES_DIR WORK_DIR

The script runs twice under kwadox2-sim --wav: as written (with the sound card), and as the
music-only run, in which the card cannot be used (no memory for its transfer area, so the
program starts up in the same time and the music lies on the same samples), the keys of the
game ("# game: begin" to "# game: end") are left out so that no game event moves, and the
program is not quit, so that its music goes on under the card's farewell. The effects are
the difference of the two recordings. Each is found in it by its waveform: the sample WAVs in
SAMPLES_DIR as the DSP plays them (a byte every 45 us), rendered by the mixer itself
(RENDER_EFFECT, built from it, which also gives its rate, its fade where a sample is cut off
and its limiter's knee), and taken out of the difference once found.

Marks in the script (comments, so kwadox2-sim ignores them; several are joined by ";"):
  # sound: ITEM, ITEM, ...   the effects the line starts, in order. "NAME LO..HI" starts
                             LO..HI ms after the line's moment, "NAME +LO..HI" as long after
                             the effect before it has ended, a bare NAME as soon as that one
                             has ended (its caller waits for it); "splat" is any of the cries
  # music: off | on | quit   the sound key switches the music here; the program is quit here
  # game: begin | end        the game's keys, left out of the music-only run

Checks (exit status 1 when one fails): every marked effect found in its window and nothing
else played; no effect starts, ends or is cut off with a step above CLICK_LIMIT; no sample at
full scale; the music-only run sounds in every window but while the music is switched off,
and is silent then; the music of the two runs is the same outside the effects but for the
interrupts' jitter (the game and the card neither stop nor move it); each effect's level
within LEVEL_RANGE_DB of the music's; after the last effect the music stops without a burst
and leaves no offset.
"""

import array
import math
import operator
import os
import re
import subprocess
import sys
import wave

PIT_CLOCK = 1193182
KEY_HOLD = 30 * PIT_CLOCK // 1000
TYPED_CHARACTER = 60 * PIT_CLOCK // 1000
TICK = 0x10000

# The DSP at time constant 211 plays a byte every 45 us.
DSP_PERIOD_US = 45
FULL_SCALE = 32767
# The mixer's output rate in frames a second, the frames over which it fades a sample cut
# off, and its soft limiter's knee: read from RENDER_EFFECT before anything is measured.
RATE = None
FADE_FRAMES = None
LIMITER_KNEE = None

SAMPLES = {
    "click": "click.wav", "start": "start.wav", "level_up": "level_up.wav",
    "rows_cleared": "rows_cleared.wav", "game_over": "game_over.wav",
    "farewell": "farewell.wav", "splat1": "splat1.wav", "splat2": "splat2.wav",
    "splat3": "splat3.wav",
}

# A card-free run needs the whole far heap but the transfer area's 101,000 bytes.
MUSIC_ONLY_MEMORY = 100000

CLICK_LIMIT = 1000  # a step of 3 % of full scale at an effect's edge is heard as a click
FOLLOW_MS = 5  # a waited-for caller starts its next effect within this time
# The music of the two runs differs by the microsecond jitter of the interrupts that write
# the FM registers, which moves a note now and then by one frame: a few hundred at most.
ONSET_LEVEL = 1200
MATCH_FRAMES = 512  # frames correlated to tell which sample starts, and where
SEARCH_FRAMES = 8
GLANCE_FRAMES = 64
GLANCE_MIN = 0.5
LONG_MATCH_FRAMES = 8192
NEAR_FIT = 0.05
PERIOD_FRAMES = 256
SCORE_MIN = 0.8
CUT_LEVEL = 1000  # an effect whose rest holds nothing louder was not cut off
RESIDUAL_LIMIT = 1.5  # times the music's change from one frame to the next
MUSIC_WINDOW_MS = 100
MUSIC_SILENT_RMS = 30  # below this a window of the music counts as silent
MUSIC_RELEASE_MS = 600  # notes switched off have faded out after this
MUSIC_RETURN_MS = 1000  # switched on again, the music sounds within this
LEVEL_RANGE_DB = (-6.0, 12.0)
MAX_FAILURES_SHOWN = 40
STOPPED_STATUS = 124
EXIT_WINDOW_MS = 200
EXIT_PEAK_RATIO = 1.0
EXIT_OFFSET_LIMIT = 500


def clocks_of_ms(ms):
    return ms * PIT_CLOCK // 1000


def frame_of(clocks):
    return clocks * RATE // PIT_CLOCK


def ms_of_frames(frames):
    return frames * 1000.0 / RATE


# --- The script ---------------------------------------------------------------------------


class Line:
    def __init__(self, number, text, command, at):
        self.number = number
        self.text = text
        self.command = command
        self.at = at  # machine time when the line starts
        self.sounds = []  # (name, None or (lo ms, hi ms, after the effect before))
        self.music = None
        self.game = None


def parse_marks(line, comment):
    for part in comment.split(";"):
        mark = re.match(r"\s*(sound|music|game):(.*)$", part)
        if not mark:
            continue
        key, value = mark.group(1), mark.group(2).strip()
        if key == "sound":
            for item in value.split(","):
                words = item.split()
                window = None
                if len(words) == 2:
                    after = words[1].startswith("+")
                    lo, hi = words[1].lstrip("+").split("..")
                    window = (int(lo), int(hi), after)
                line.sounds.append((words[0], window))
        elif key == "music":
            line.music = value
        else:
            line.game = value


def duration_of(words, content):
    command = words[0]
    if command == "wait":
        count = int(words[1])
        return clocks_of_ms(count) if words[2] == "ms" else count * TICK
    if command in ("key", "click"):
        return KEY_HOLD
    if command == "type":
        text = content[content.index('"') + 1:content.rindex('"')]
        return TYPED_CHARACTER * len(text.replace('\\"', '"').replace("\\\\", "\\"))
    return 0


def parse_script(text):
    """Every line with its moment, as kwadox2-sim counts time."""
    lines = []
    now = 0
    for number, raw in enumerate(text.split("\n"), 1):
        content, _, comment = raw.partition("#")
        content = content.strip()
        words = content.split()
        line = Line(number, raw, words[0] if words else "", now)
        parse_marks(line, comment)
        lines.append(line)
        if words:
            now += duration_of(words, content)
    return lines, now


def music_only_script(lines):
    """The script with the card unusable and the game's keys turned into waits as long."""
    out = ["memory %d" % MUSIC_ONLY_MEMORY]
    in_game = False
    for line in lines:
        if line.game:
            in_game = line.game == "begin"
        # The music plays on where the card's run says farewell.
        left_out = in_game or line.music == "quit"
        if left_out and line.command in ("key", "down", "up", "type", "click"):
            if line.command in ("type", "click"):
                raise RuntimeError("line %d: only keys are left out of a game" % line.number)
            out.append("wait 30 ms" if line.command == "key" else "# " + line.text)
            continue
        out.append(line.text)
    return out


# --- Recording ----------------------------------------------------------------------------


def run_sim(sim, script_lines, directory, name, statuses=(0,)):
    os.makedirs(directory, exist_ok=True)
    path = os.path.join(directory, name + ".txt")
    with open(path, "w") as f:
        f.write("\n".join(script_lines) + "\n")
    wav = os.path.join(directory, name + ".wav")
    score_file = os.path.join(directory, "KWADOX2.HST")
    if os.path.exists(score_file):
        os.remove(score_file)
    result = subprocess.run([sim, "--wav", wav, path], cwd=directory,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if result.returncode not in statuses:
        raise RuntimeError("%s: kwadox2-sim status %d: %s" % (name, result.returncode,
                                                               result.stderr.strip()))
    return read_stereo(wav)


def read_stereo(path):
    with wave.open(path, "rb") as w:
        if w.getnchannels() != 2 or w.getsampwidth() != 2 or w.getframerate() != RATE:
            raise RuntimeError("%s: not 16-bit stereo at %d Hz" % (path, RATE))
        data = array.array("h")
        data.frombytes(w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        data.byteswap()
    return data[0::2], data[1::2]


# --- The effects as the mixer renders them --------------------------------------------------


def read_mixer_numbers(renderer):
    global RATE, FADE_FRAMES, LIMITER_KNEE
    result = subprocess.run([renderer, "numbers"], stdout=subprocess.PIPE, text=True, check=True)
    numbers = dict((name, int(value)) for name, value in
                   (line.split() for line in result.stdout.splitlines()))
    RATE, FADE_FRAMES, LIMITER_KNEE = (numbers["rate"], numbers["fade_frames"],
                                       numbers["limiter_knee"])


def render_effect(renderer, data):
    """The frames the mixer adds for one sample's bytes (speaker on)."""
    result = subprocess.run([renderer, str(DSP_PERIOD_US)], input=data, stdout=subprocess.PIPE,
                            check=True)
    frames = array.array("h")
    frames.frombytes(result.stdout)
    if sys.byteorder == "big":
        frames.byteswap()
    return frames.tolist()


def load_effects(renderer, directory):
    effects = {}
    for name, file in SAMPLES.items():
        with wave.open(os.path.join(directory, file), "rb") as w:
            effects[name] = render_effect(renderer, w.readframes(w.getnframes()))
    return effects


def c_div(a, b):
    """Integer division truncating towards zero, as in C++."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


# --- Finding the effects in the difference --------------------------------------------------


class Found:
    def __init__(self, name, start, end, cut, score):
        self.name = name
        self.start = start  # frame where the sample's first byte plays
        self.end = end  # frame after its last one heard
        self.cut = cut  # ended before its last byte
        self.score = score  # correlation of its opening with the difference
        self.onset_step = 0
        self.end_step = 0
        self.played = []  # the frames it added to the recording
        self.matched = False


class Opening:
    """Frames of an effect from `offset` on, with their energy: what is correlated with the
    difference to tell which effect starts where."""

    def __init__(self, frames, offset, count):
        self.offset = offset
        self.frames = frames[offset:offset + count]
        self.energy = sum(map(operator.mul, self.frames, self.frames))


def correlation(diff, start, opening):
    first = start + opening.offset
    segment = diff[first:first + len(opening.frames)]
    if first < 0 or len(segment) < len(opening.frames):
        return 0.0
    dd = sum(map(operator.mul, segment, segment))
    if not dd:
        return 0.0
    return sum(map(operator.mul, segment, opening.frames)) / math.sqrt(dd * opening.energy)


class Effect:
    """The stretches of an effect's frames that `identify` correlates."""

    def __init__(self, frames):
        self.rise = next(k for k, v in enumerate(frames) if abs(v) > ONSET_LEVEL)
        glance = max(0, self.rise - GLANCE_FRAMES // 4)
        self.glance = Opening(frames, glance, GLANCE_FRAMES)
        self.opening = Opening(frames, 0, self.rise + MATCH_FRAMES)
        self.long = Opening(frames, 0, self.rise + LONG_MATCH_FRAMES)


def best_of(diff, opening, starts):
    return max((correlation(diff, start, opening), start) for start in starts)


def misfit(diff, start, opening):
    """The energy of the difference left over when the effect is taken away."""
    first = start + opening.offset
    segment = diff[first:first + len(opening.frames)]
    if first < 0 or len(segment) < len(opening.frames):
        return float("inf")
    left = [d - t for d, t in zip(segment, opening.frames)]
    return sum(map(operator.mul, left, left))


def settle(diff, effect, start, score):
    """Of the starts near `start` whose openings fit about as well (a period apart), the one
    that leaves the least over a long stretch."""
    wide = range(start - PERIOD_FRAMES, start + PERIOD_FRAMES + 1)
    fits = [correlation(diff, s, effect.opening) for s in wide]
    peaks = [wide[k] for k in range(1, len(fits) - 1)
             if fits[k] >= score - NEAR_FIT and fits[k - 1] <= fits[k] >= fits[k + 1]]
    return min((misfit(diff, s, effect.long), s) for s in peaks + [start])[1]


def identify(diff, i, effects):
    """The effect, and the frame its first byte plays at, that best explains the difference
    rising above the music's jitter at frame i (the jitter may lift it there a little early):
    a glance at a few frames around the rise picks the likely ones, their openings decide.
    An effect with a repeating waveform also fits a period away from where it starts, so the
    start is settled by the least energy left over on a longer stretch."""
    best = (0.0, None, 0)
    for name, effect in effects.items():
        near = range(i - effect.rise - SEARCH_FRAMES, i + SEARCH_FRAMES + 1)
        glance, start = best_of(diff, effect.glance, near)
        if glance < GLANCE_MIN:
            continue
        score, start = best_of(diff, effect.opening,
                               range(start - SEARCH_FRAMES, start + SEARCH_FRAMES + 1))
        if score >= SCORE_MIN:
            start = settle(diff, effect, start, score)
            score = correlation(diff, start, effect.opening)
        if score > best[0]:
            best = (score, name, start)
    return best


def heard(frames, cut):
    """The effect as the mixer plays it when it is cut off at frame `cut` (None: not cut):
    from there on it fades out linearly over FADE_FRAMES."""
    if cut is None:
        return frames
    fade = [c_div(frames[k] * (FADE_FRAMES - (k - cut)), FADE_FRAMES)
            for k in range(cut, min(len(frames), cut + FADE_FRAMES))]
    return frames[:cut] + fade


def extent(diff, start, frames):
    """Where the effect was cut off (the frames from there on are better explained by its
    fade and silence than by its going on), or None when it played to its end."""
    n = min(len(frames), len(diff) - start)
    cost = 0
    best, best_cost = n, 0
    # cost(c) - cost(n), built backwards: frames from c on taken as silence.
    for c in range(n - 1, -1, -1):
        d, t = diff[start + c], frames[c]
        cost += abs(d) - abs(d - t)
        if cost < best_cost:
            best, best_cost = c, cost
    if max((abs(v) for v in frames[best:n]), default=0) < CUT_LEVEL:
        return None
    # The fade keeps some of it beyond that point: settle where the fade began.
    lo, hi = max(0, best - FADE_FRAMES), min(n, best + FADE_FRAMES // 4)
    span = range(lo, min(n, best + 2 * FADE_FRAMES))

    def left_over(cut):
        played = heard(frames, cut)
        return sum(abs(diff[start + k] - (played[k] if k < len(played) else 0)) for k in span)

    return min((left_over(c), c) for c in range(lo, hi + 1))[1]


def find_effects(diff, effects):
    """The effects in the difference, each taken out of it once found (so that one cut off
    by the next leaves that one clear); what is left is the music's jitter."""
    found = []
    prepared = {name: Effect(frames) for name, frames in effects.items()}
    i = 0
    n = len(diff)
    while i < n:
        while i < n and abs(diff[i]) <= ONSET_LEVEL:
            i += 1
        if i >= n:
            break
        score, name, start = identify(diff, i, prepared)
        if score < SCORE_MIN:
            i += RATE // 1000
            continue
        frames = effects[name]
        cut = extent(diff, start, frames)
        played = heard(frames, cut)
        end = start + (cut if cut is not None else len(frames))
        f = Found(name, start, end, cut is not None, score)
        f.played = played[:n - start]
        for k, v in enumerate(f.played):
            diff[start + k] -= v
        found.append(f)
        i = start + next(k for k, v in enumerate(frames) if v != 0)
    for f in found:
        measure_edges(f, diff, effects[f.name])
    return found


def jumps(signal, lo, hi):
    return [abs(signal[k] - signal[k - 1]) for k in range(max(1, lo), min(len(signal), hi))]


def measure_edges(f, remaining, frames):
    """The steps the effect makes at its onset and its end, on the effect alone (the effects
    around it taken away, the music's jitter left in): at the onset and at a natural end the
    jump into or out of silence, beyond the jitter's own jumps just before; where it was cut
    off, how much more the recording jumps than the sample itself does there."""
    two_ms = RATE // 500
    lo = max(0, f.start - two_ms)
    hi = min(len(remaining), f.start + len(f.played) + two_ms)
    alone = remaining[lo:hi]
    for k, v in enumerate(f.played):
        alone[f.start - lo + k] += v
    start = f.start - lo
    end = f.end - lo
    jitter = max(jumps(remaining[lo:hi], 1, start), default=0)
    f.onset_step = max(0, max(jumps(alone, start, start + 3)) - jitter)
    if not f.cut:
        f.end_step = max(0, max(jumps(alone, end - 1, end + 3)) - jitter)
        return
    # Anywhere the cut and its fade may lie: its estimate comes from fitting the fade.
    k0 = f.end - f.start
    span = range(max(1, k0 - FADE_FRAMES), min(len(frames), k0 + 2 * FADE_FRAMES))
    f.end_step = max(0, max(abs(alone[start + k] - alone[start + k - 1]) -
                            abs(frames[k] - frames[k - 1]) for k in span))


# --- The checks ------------------------------------------------------------------------------


def name_fits(wanted, name):
    return name == wanted or (wanted == "splat" and name.startswith("splat"))


def match_marks(lines, found, exit_from):
    """Pairs each marked effect with one found; returns the rows of the table and the
    failures. What the card's run plays after the program's last effect (from `exit_from`
    on, where the music-only run goes on alone) is the exit's, checked on its own."""
    rows = []
    failures = []
    for line in lines:
        previous = None
        for wanted, window in line.sounds:
            at = frame_of(line.at)
            follows = window is None or window[2]
            if follows and previous is None:
                failures.append("line %d: %s follows nothing" % (line.number, wanted))
                continue
            if window is None:
                lo, hi = previous.end, previous.end + FOLLOW_MS * RATE // 1000
            else:
                base = previous.end if follows else at
                lo, hi = base + window[0] * RATE // 1000, base + window[1] * RATE // 1000
            hit = next((f for f in found if not f.matched and name_fits(wanted, f.name)
                        and lo <= f.start <= hi), None)
            if hit is None:
                failures.append("line %d: no %s starting %.1f..%.1f ms after it" % (
                    line.number, wanted, ms_of_frames(lo - at), ms_of_frames(hi - at)))
                previous = None
                continue
            hit.matched = True
            rows.append((line, wanted, hit, ms_of_frames(hit.start - at)))
            previous = hit
    for f in found:
        if not f.matched and f.start < exit_from(rows):
            failures.append("an unexpected %s at %.3f s" % (f.name, f.start / float(RATE)))
    return rows, failures


def rms(values):
    if not len(values):
        return 0.0
    return math.sqrt(sum(map(operator.mul, values, values)) / float(len(values)))


def db(value):
    return 20.0 * math.log10(max(value, 1e-9) / FULL_SCALE)


def music_spans(lines, end_frame):
    """Frames where the music must sound, and where it must be silent."""
    playing, silent = [], []
    start = 0
    on = True
    for line in lines:
        if line.music == "off" and on:
            playing.append((start, frame_of(line.at)))
            silent_from = frame_of(line.at + clocks_of_ms(MUSIC_RELEASE_MS))
            on = False
        elif line.music == "on" and not on:
            silent.append((silent_from, frame_of(line.at)))
            start = frame_of(line.at + clocks_of_ms(MUSIC_RETURN_MS))
            on = True
    if on:
        playing.append((start, end_frame))
    return playing, silent


def check_music(music, lines, end_frame, failures):
    window = MUSIC_WINDOW_MS * RATE // 1000
    playing, silent = music_spans(lines, end_frame)
    quietest = None
    for lo, hi in playing:
        for s in range(lo, hi - window + 1, window):
            level = rms(music[s:s + window])
            if quietest is None or level < quietest[0]:
                quietest = (level, s)
            if level < MUSIC_SILENT_RMS:
                failures.append("the music is silent at %.1f s (RMS %.0f)" % (
                    s / float(RATE), level))
    loudest_off = 0.0
    for lo, hi in silent:
        for s in range(lo, hi - window + 1, window):
            loudest_off = max(loudest_off, rms(music[s:s + window]))
    if loudest_off >= MUSIC_SILENT_RMS:
        failures.append("the music still sounds while switched off (RMS %.0f)" % loudest_off)
    spans = [music[lo:hi] for lo, hi in playing]
    level = rms([v for span in spans for v in span])
    return level, quietest, loudest_off


def check_residual(card, music, track, end, failures):
    """The music of the two runs, the effects taken away, window by window. The interrupts
    that write the FM registers come a microsecond or two earlier or later in one run than in
    the other, so now and then a note starts one frame apart; what that leaves is bounded by
    the music's own change from one frame to the next. The largest ratio of the two is kept:
    music that moved by more than a frame or two, or stopped, makes it large."""
    window = MUSIC_WINDOW_MS * RATE // 1000
    worst = (0.0, 0)
    for s in range(1, end - window + 1, window):
        residual = [card[k] - music[k] - track[k] for k in range(s, s + window)]
        change = [music[k] - music[k - 1] for k in range(s, s + window)]
        ratio = rms(residual) / max(rms(change), 1.0)
        if ratio > worst[0]:
            worst = (ratio, s)
    if worst[0] > RESIDUAL_LIMIT:
        failures.append("the music of the two runs differs at %.1f s by %.1f times its change "
                        "from frame to frame" % (worst[1] / float(RATE), worst[0]))
    return worst


def exit_frame(lines, card_frames):
    """Where the program's own sound ends in the card's run: after the effects of the line
    that quits it, else where its recording ends."""

    def at(rows):
        ends = [f.end for line, _, f, _ in rows if line.music == "quit"]
        return max(ends) if ends else card_frames

    return at


def check_exit(card, music, start, failures):
    """After the program's last effect it silences the FM chip and ends: the music must stop
    without a burst and leave no offset behind."""
    before = music[max(0, start - EXIT_WINDOW_MS * RATE // 1000):start]
    tail = card[start:]
    peak_before = max(abs(v) for v in before) if before else 0
    peak_after = max((abs(v) for v in tail), default=0)
    last = abs(card[-1]) if len(card) else 0
    if peak_after > EXIT_PEAK_RATIO * peak_before:
        failures.append("the music ends with a burst: peak %d after the last effect, %d before"
                        % (peak_after, peak_before))
    if last > EXIT_OFFSET_LIMIT:
        failures.append("the recording ends on an offset of %d" % last)
    return peak_before, peak_after, last, len(tail)


def quit_frame(lines):
    """Where the program is quit (the line marked "music: quit"), else the script's end: the
    music is compared up to here."""
    for line in lines:
        if line.music == "quit":
            return frame_of(line.at)
    return frame_of(lines[-1].at)


def effect_level(frames):
    loud = [k for k, v in enumerate(frames) if abs(v) > 64]
    return rms(frames[loud[0]:loud[-1] + 1]) if loud else 0.0


def analyse(lines, card, music_only, effects):
    left, right = card
    music_left, music_right = music_only
    failures = []
    end = min(quit_frame(lines), len(music_left), len(left))
    n = min(len(music_left), len(left))
    remaining = [left[k] - music_left[k] for k in range(n)]
    found = find_effects(remaining, effects)
    # What was taken out of the difference, on both channels alike.
    track = [left[k] - music_left[k] - remaining[k] for k in range(n)]
    exit_at = exit_frame(lines, len(left))
    rows, unmatched = match_marks(lines, found, exit_at)
    failures += unmatched
    exits = [check_exit(channel, music, exit_at(rows), failures)
             for channel, music in ((left, music_left), (right, music_right))]
    worst_left = check_residual(left, music_left, track, end, failures)
    worst_right = check_residual(right, music_right, track, end, failures)
    report = ["effect         line  onset ms  length ms  cut  step in  step out  match"]
    for line, wanted, f, delay in rows:
        report.append("%-13s %5d %9.2f %10.1f  %-3s %8d %9d %6.3f" % (
            f.name, line.number, delay, ms_of_frames(f.end - f.start), "yes" if f.cut else "",
            f.onset_step, f.end_step, f.score))
        if f.onset_step > CLICK_LIMIT or f.end_step > CLICK_LIMIT:
            failures.append("line %d: %s clicks (steps %d in, %d out)" % (
                line.number, f.name, f.onset_step, f.end_step))
    peak = max(max(left), -min(left), max(right), -min(right))
    full = sum(1 for channel in (left, right) for v in channel if abs(v) >= FULL_SCALE)
    bent = sum(1 for channel in (left, right) for v in channel if abs(v) > LIMITER_KNEE)
    if full:
        failures.append("%d samples at full scale" % full)
    music_level, quietest, loudest_off = check_music(music_left, lines, end, failures)
    report.append("")
    report.append("peak %d (%.1f dBFS), %d samples at full scale, %d above the limiter's knee"
                  % (peak, db(peak), full, bent))
    report.append("music RMS %.0f (%.1f dBFS); quietest %d ms window %.0f at %.1f s; "
                  "switched off %.0f" % (music_level, db(music_level), MUSIC_WINDOW_MS,
                                         quietest[0], quietest[1] / float(RATE), loudest_off))
    report.append("the music of the two runs differs by %.2f / %.2f times its change from "
                  "frame to frame at most (left at %.1f s / right at %.1f s)" % (
                      worst_left[0], worst_right[0], worst_left[1] / float(RATE),
                      worst_right[1] / float(RATE)))
    report.append("exit: the last %.1f ms peak at %d / %d (the music before: %d / %d), the "
                  "last sample %d / %d" % (ms_of_frames(exits[0][3]), exits[0][1], exits[1][1],
                                          exits[0][0], exits[1][0], exits[0][2], exits[1][2]))
    report.append("")
    report.append("level of each effect (RMS over its sounding part) against the music:")
    for name in sorted(effects):
        frames = effects[name]
        level = effect_level(frames)
        relative = db(level) - db(music_level)
        report.append("  %-13s RMS %5.0f (%6.1f dBFS) %+5.1f dB; peak %5d" % (
            name, level, db(level), relative, max(abs(v) for v in frames)))
        if not LEVEL_RANGE_DB[0] <= relative <= LEVEL_RANGE_DB[1]:
            failures.append("%s is %+.1f dB against the music" % (name, relative))
    return report, failures


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    sim, renderer, script_path, samples_dir, work = sys.argv[1:]
    sim = os.path.abspath(sim)
    read_mixer_numbers(renderer)
    with open(script_path) as f:
        text = f.read()
    lines, _ = parse_script(text)
    card = run_sim(sim, text.rstrip("\n").split("\n"), os.path.join(work, "card"), "card")
    # The music-only run is still in the menu when its script ends.
    music_only = run_sim(sim, music_only_script(lines), os.path.join(work, "music"), "music",
                         (STOPPED_STATUS,))
    report, failures = analyse(lines, card, music_only, load_effects(renderer, samples_dir))
    print("\n".join(report))
    if failures:
        shown = failures[:MAX_FAILURES_SHOWN]
        if len(failures) > len(shown):
            shown.append("... and %d more" % (len(failures) - len(shown)))
        print("\nFAILED:\n  " + "\n  ".join(shown))
        print("\nA game whose pieces no longer fall as planned (effects missing or unexpected "
              "in the game's lines) needs its script planned again: see plan_game.py.")
        sys.exit(1)
    print("\nall checks passed")


if __name__ == "__main__":
    main()
