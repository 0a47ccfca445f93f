#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Generates the game's nine sound effects as 8-bit unsigned mono WAV files at 22,050 Hz.

Run by hand when a sound is to change; the build converts the committed WAV files and needs
neither this script nor a synthesizer. The lemmings' cries take their words from espeak-ng (the
Debian package espeak-ng) and their voice from here; everything else is synthesised from
band-limited oscillators, filtered noise and envelopes. The results are deterministic (fixed
noise seeds, fixed voice settings).

    tools/generate/sample_gen/make_samples.py [OUTPUT_DIR]     (default: assets/samples)
"""

import math
import operator
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
NYQUIST = RATE / 2.0
TWO_PI = 2.0 * math.pi

# Loudness goals of the finished sounds (full scale = 1.0): the loudest sample may reach PEAK,
# and each is brought to about its own RMS goal so that the set sounds even.
PEAK = 0.89


def ms(milliseconds):
    return int(round(milliseconds * RATE / 1000.0))


def note_hz(name):
    """Frequency of a note name such as 'C5', 'F#4' or 'Bb3' (A4 = 440 Hz)."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = steps[name[0]]
    rest = name[1:]
    while rest and rest[0] in "#b":
        semis += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2.0 ** ((semis + 12 * (octave - 4)) / 12.0)


# ----------------------------------------------------------------------------------------------
# Buffers and envelopes


def silence(n):
    return [0.0] * n


def mix_into(dst, src, offset=0, gain=1.0):
    end = min(len(dst), offset + len(src))
    for i in range(max(0, offset), end):
        dst[i] += src[i - offset] * gain


def multiply(signal, envelope):
    return [s * e for s, e in zip(signal, envelope)]


def adsr(n, attack, decay, sustain, release, hold=None):
    """Linear attack, exponential decay to the sustain level, exponential release at the end.

    attack, decay and release are in samples; hold is where the release starts (default: so
    that the release ends with the buffer)."""
    if hold is None:
        hold = max(0, n - release)
    env = []
    level = 0.0
    decay_k = math.exp(-4.0 / max(1, decay))
    release_k = math.exp(-5.0 / max(1, release))
    for i in range(n):
        if i < attack:
            level = (i + 1) / attack
        elif i < hold:
            level = sustain + (level - sustain) * decay_k
        else:
            level *= release_k
        env.append(level)
    return env


def fade(signal, fade_in, fade_out):
    """Raised-cosine fades at both ends, so a sound starts and stops without a click."""
    n = len(signal)
    out = list(signal)
    for i in range(min(fade_in, n)):
        out[i] *= 0.5 - 0.5 * math.cos(math.pi * i / fade_in)
    for i in range(min(fade_out, n)):
        out[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / fade_out)
    return out


def fit(signal, length, fade_out=ms(25)):
    """Trims or pads a sound to exactly length samples, ending in a fade to silence."""
    out = list(signal[:length]) + [0.0] * max(0, length - len(signal))
    return fade(out, ms(2), fade_out)


# ----------------------------------------------------------------------------------------------
# Oscillators (band-limited: harmonics above the Nyquist frequency are left out)


def phases(freq, n):
    """Running phase (radians) of an oscillator whose frequency may be a function of time."""
    out = []
    phase = 0.0
    for i in range(n):
        f = freq(i / RATE) if callable(freq) else freq
        out.append(phase)
        phase += TWO_PI * f / RATE
    return out


def additive(freq, n, amplitude_of_harmonic, brightness=1.0):
    """Sum of harmonics k = 1, 2, ... with amplitude_of_harmonic(k); brightness in (0, 1] lowers
    the upper harmonics progressively, like a low-pass filter following the pitch."""
    out = silence(n)
    ph = phases(freq, n)
    top = freq(0.0) if callable(freq) else freq
    k = 1
    while k * top < NYQUIST * 0.9 and k <= 40:
        amp = amplitude_of_harmonic(k) * (brightness ** (k - 1))
        if amp != 0.0:
            for i in range(n):
                out[i] += amp * math.sin(k * ph[i])
        k += 1
    return out


def saw(freq, n, brightness=1.0):
    return additive(freq, n, lambda k: 0.6 / k, brightness)


def square(freq, n, brightness=1.0):
    return additive(freq, n, lambda k: 0.8 / k if k % 2 else 0.0, brightness)


def sine(freq, n):
    return [math.sin(p) for p in phases(freq, n)]


def fm_bell(freq, n, ratio, index, index_decay):
    """Two-operator FM tone: a carrier at freq modulated at ratio x freq, the modulation depth
    decaying from index with the time constant index_decay (seconds)."""
    out = []
    for i, p in enumerate(phases(freq, n)):
        t = i / RATE
        depth = index * math.exp(-t / index_decay)
        out.append(math.sin(p + depth * math.sin(ratio * p)))
    return out


def noise(n, seed):
    rng = random.Random(seed)
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


# ----------------------------------------------------------------------------------------------
# Filters


class Biquad:
    """RBJ cookbook filter whose cutoff may change from block to block."""

    def __init__(self, kind, q):
        self.kind = kind
        self.q = q
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0
        self.set(1000.0)

    def set(self, cutoff):
        w = TWO_PI * min(cutoff, NYQUIST * 0.95) / RATE
        alpha = math.sin(w) / (2.0 * self.q)
        cw = math.cos(w)
        if self.kind == "low":
            b0, b1, b2 = (1 - cw) / 2, 1 - cw, (1 - cw) / 2
        elif self.kind == "high":
            b0, b1, b2 = (1 + cw) / 2, -(1 + cw), (1 + cw) / 2
        else:  # band pass, 0 dB peak
            b0, b1, b2 = alpha, 0.0, -alpha
        a0 = 1 + alpha
        self.b = (b0 / a0, b1 / a0, b2 / a0)
        self.a = (-2 * cw / a0, (1 - alpha) / a0)

    def run(self, x):
        b0, b1, b2 = self.b
        a1, a2 = self.a
        y = b0 * x + b1 * self.x1 + b2 * self.x2 - a1 * self.y1 - a2 * self.y2
        self.x2, self.x1 = self.x1, x
        self.y2, self.y1 = self.y1, y
        return y


def filtered(signal, kind, cutoff, q=0.707):
    """Filters a signal; cutoff is in Hz or a function of the time in seconds."""
    flt = Biquad(kind, q)
    out = []
    for i, x in enumerate(signal):
        if i % 16 == 0:
            flt.set(cutoff(i / RATE) if callable(cutoff) else cutoff)
        out.append(flt.run(x))
    return out


def resample(signal, factor, taps=24):
    """Plays a sound factor times faster (pitch, formants and speed rise together: the lemmings'
    words), with a windowed-sinc interpolator whose cutoff keeps the raised harmonics from
    aliasing."""
    cutoff = min(1.0, 1.0 / factor)
    n_out = int(len(signal) / factor)
    out = []
    for j in range(n_out):
        centre = j * factor
        base = int(centre)
        acc = 0.0
        for k in range(base - taps + 1, base + taps + 1):
            if 0 <= k < len(signal):
                x = (centre - k) * cutoff
                sinc = 1.0 if x == 0 else math.sin(math.pi * x) / (math.pi * x)
                window = 0.5 + 0.5 * math.cos(math.pi * (centre - k) / (taps + 1))
                acc += signal[k] * sinc * window * cutoff
        out.append(acc)
    return out


# ----------------------------------------------------------------------------------------------
# Voices


def speak(text, voice="en-us+f4", pitch=90, speed=170, word_gap=0):
    """Speaks text with espeak-ng and returns it as floats, leading and trailing silence cut."""
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "voice.wav")
        subprocess.run(["espeak-ng", "-v", voice, "-p", str(pitch), "-s", str(speed),
                        "-g", str(word_gap), "-w", path, text], check=True)
        with wave.open(path, "rb") as w:
            if w.getframerate() != RATE or w.getsampwidth() != 2 or w.getnchannels() != 1:
                raise RuntimeError("unexpected espeak-ng output format")
            raw = w.readframes(w.getnframes())
    data = [v / 32768.0 for v in struct.unpack("<%dh" % (len(raw) // 2), raw)]
    peak = max(abs(v) for v in data)
    threshold = peak * 0.02
    first = next(i for i, v in enumerate(data) if abs(v) > threshold)
    last = len(data) - next(i for i, v in enumerate(reversed(data)) if abs(v) > threshold)
    return data[max(0, first - ms(3)):last + ms(10)]


def soft_clip(signal, drive):
    """Gentle saturation: evens out a voice's peaks so it stays loud without clipping."""
    norm = math.tanh(drive)
    return [math.tanh(drive * s) / norm for s in signal]


# A cry is a word from espeak-ng with the synthesizer's own voice taken out. espeak-ng speaks
# the word low, where its many close harmonics show the shape of the mouth best; played
# faster, the word is shorter and its formants higher, as in a small creature's mouth. Linear
# prediction then parts those formants from espeak-ng's steady buzz, and they are sounded
# again by a voice made here: high, gliding quickly, never quite steady, and breathy.
ANALYSIS_PITCH = 20  # espeak-ng's pitch setting for the word to be analysed
LPC_ORDER = 20
HOP = ms(5)  # analysis frames: one every HOP samples, each WINDOW samples long
WINDOW = ms(20)
PRE_EMPHASIS = 0.94
FORMANT_WIDENING_HZ = 150.0  # lag window: keeps the formants from locking onto harmonics
VOICED_PERIODS = (ms(2), ms(10))  # the periods looked for in the analysed word
PULSE_TILT = 0.5  # the voice's harmonic k has the amplitude k ** -PULSE_TILT
JITTER = 0.012  # the pitch wanders by about this fraction around its contour
JITTER_STEP = ms(7)
BREATH_LOWEST_HZ = 1500.0  # breath noise is a hiss: below this it would fill the formants


def dot(a, b):
    return sum(map(operator.mul, a, b))


def autocorrelation(frame, lags):
    return [dot(frame, frame[lag:]) for lag in range(lags + 1)]


def reflection_coefficients(r):
    """Levinson-Durbin recursion: the all-pole model of an autocorrelation as reflection
    coefficients (a lattice of them is stable whatever they are interpolated to), and the
    power of its prediction error."""
    order = len(r) - 1
    a = [1.0] + [0.0] * order
    error = r[0]
    ks = []
    for m in range(1, order + 1):
        k = -(r[m] + sum(a[j] * r[m - j] for j in range(1, m))) / error
        a = [a[j] + k * a[m - j] if 0 < j < m else a[j] for j in range(order + 1)]
        a[m] = k
        error *= 1.0 - k * k
        ks.append(k)
    return ks, error


def periodicity(frame):
    """How periodic a frame is: the highest correlation of the frame with itself one voice's
    period later (near 1 for a vowel, near 0 for a hiss)."""
    shortest, longest = VOICED_PERIODS
    best = 0.0
    for lag in range(shortest, longest + 1):
        early, late = frame[:-lag], frame[lag:]
        energy = math.sqrt(dot(early, early) * dot(late, late))
        if energy > 0.0:
            best = max(best, dot(early, late) / energy)
    return best


def analyse(signal):
    """Per frame: the reflection coefficients of the formants, the level of the excitation
    behind them and how voiced the frame is (0 to 1)."""
    emphasised = [signal[0]] + [signal[i] - PRE_EMPHASIS * signal[i - 1]
                                for i in range(1, len(signal))]
    window = [0.5 - 0.5 * math.cos(TWO_PI * (i + 0.5) / WINDOW) for i in range(WINDOW)]
    window_power = dot(window, window)
    widening = [math.exp(-0.5 * (TWO_PI * FORMANT_WIDENING_HZ * lag / RATE) ** 2)
                for lag in range(LPC_ORDER + 1)]
    padded = [0.0] * (WINDOW // 2) + emphasised + [0.0] * WINDOW
    plain = [0.0] * (WINDOW // 2) + list(signal) + [0.0] * WINDOW
    frames = []
    for centre in range(0, len(signal) + HOP, HOP):
        frame = multiply(padded[centre:centre + WINDOW], window)
        r = [v * w for v, w in zip(autocorrelation(frame, LPC_ORDER), widening)]
        r[0] = r[0] * 1.0001 + 1e-12  # a whisper of white noise keeps silence well defined
        ks, error = reflection_coefficients(r)
        voicing = min(1.0, max(0.0, (periodicity(plain[centre:centre + WINDOW]) - 0.3) / 0.4))
        frames.append((ks, math.sqrt(error / window_power), voicing))
    return frames


def contour_of(points, duration):
    """A pitch contour through (fraction of duration, Hz) points, gliding between them along
    an S-curve in the logarithm of the frequency."""
    def pitch(t):
        x = t / duration
        if x <= points[0][0]:
            return points[0][1]
        for (x0, f0), (x1, f1) in zip(points, points[1:]):
            if x <= x1:
                u = (x - x0) / (x1 - x0)
                u = u * u * (3.0 - 2.0 * u)
                return f0 * (f1 / f0) ** u
        return points[-1][1]
    return pitch


def voice_source(pitch, n, breath, seed):
    """The excitation of a cry at unit power: a band-limited glottal buzz whose pitch follows
    pitch(t) with a little random wander, with breath noise that puffs with each period,
    and a plain hiss for the unvoiced frames."""
    rng = random.Random(seed)
    phase = 0.0
    wander = target = 0.0
    buzz, puffs, hiss = [], [], []
    for i in range(n):
        if i % JITTER_STEP == 0:
            target = rng.gauss(0.0, JITTER)
        wander += (target - wander) * 0.02
        f = pitch(i / RATE) * (1.0 + wander)
        value = power = 0.0
        k = 1
        while k * f < 0.45 * RATE:
            # Harmonics fade out as they near the top of the band, so none pops in or out.
            amp = k ** -PULSE_TILT * min(1.0, (0.45 * RATE - k * f) / (0.05 * RATE))
            value += amp * math.sin(k * phase)
            power += amp * amp / 2.0
            k += 1
        buzz.append(value / math.sqrt(power))
        opening = 0.5 + 0.5 * math.cos(phase)  # the glottis is most open at the pulse
        puffs.append(rng.uniform(-1.0, 1.0) * (0.3 + 0.7 * opening))
        hiss.append(rng.uniform(-1.0, 1.0) * math.sqrt(3.0))
        phase = (phase + TWO_PI * f / RATE) % TWO_PI
    puffs = filtered(puffs, "high", BREATH_LOWEST_HZ)
    puffs_rms = rms(puffs) or 1.0
    voiced = [math.sqrt(1.0 - breath) * b + math.sqrt(breath) * p / puffs_rms
              for b, p in zip(buzz, puffs)]
    return voiced, hiss


def revoice(signal, pitch, breath, seed):
    """Sounds the formants of signal again with the voice of voice_source."""
    frames = analyse(signal)
    n = len(signal)
    voiced, hiss = voice_source(pitch, n, breath, seed)
    state = [0.0] * (LPC_ORDER + 1)
    out = []
    deemphasised = 0.0
    for i in range(n):
        index, u = divmod(i, HOP)
        u /= HOP
        ks0, gain0, voicing0 = frames[index]
        ks1, gain1, voicing1 = frames[index + 1]
        voicing = voicing0 + (voicing1 - voicing0) * u
        gain = gain0 + (gain1 - gain0) * u
        x = gain * (math.sqrt(voicing) * voiced[i] + math.sqrt(1.0 - voicing) * hiss[i])
        # All-pole lattice: stable for any reflection coefficients below 1 in size.
        for m in range(LPC_ORDER, 0, -1):
            k = ks0[m - 1] + (ks1[m - 1] - ks0[m - 1]) * u
            x -= k * state[m - 1]
            state[m] = state[m - 1] + k * x
        state[0] = x
        deemphasised = x + PRE_EMPHASIS * deemphasised
        out.append(deemphasised)
    return out


def cry(text, factor, contour, breath=0.15, seed=1, speed=175, voice="en-us+f4"):
    """A lemming's cry: text spoken factor times faster, its formants raised by as much, in a
    voice following the contour's (fraction of the cry, Hz) points, breath the share of the
    voice's power that is breath noise."""
    spoken = resample(speak(text, voice=voice, pitch=ANALYSIS_PITCH, speed=speed), factor)
    pitch = contour_of(contour, len(spoken) / RATE)
    shrill = filtered(revoice(spoken, pitch, breath, seed), "high", 180.0)
    return soft_clip(normalise_peak(shrill, 1.0), 1.6)


# ----------------------------------------------------------------------------------------------
# Effects


def splat(n, seed, body_hz=130.0):
    """A wet squelch: a burst of noise through a band-pass that sweeps down, over a short low
    thud whose pitch falls."""
    burst = noise(n, seed)
    env = [math.exp(-(i / RATE) / 0.055) * min(1.0, i / ms(1.5)) for i in range(n)]
    wet = filtered(multiply(burst, env), "band", lambda t: 2600.0 * math.exp(-t / 0.07) + 350.0,
                   q=2.2)
    wet = [2.2 * v for v in wet]
    thud = sine(lambda t: body_hz * math.exp(-t / 0.09) + 45.0, n)
    thud_env = [math.exp(-(i / RATE) / 0.07) * min(1.0, i / ms(2)) for i in range(n)]
    out = multiply(thud, thud_env)
    mix_into(out, wet, 0, 1.0)
    # A few droplets after the impact.
    rng = random.Random(seed + 1)
    for _ in range(4):
        start = rng.randint(ms(60), ms(160))
        drop_n = ms(30)
        f0 = rng.uniform(900.0, 1500.0)
        drop = sine(lambda t, f0=f0: f0 * (1.0 + 8.0 * t), drop_n)
        drop_env = [math.exp(-(i / RATE) / 0.008) * min(1.0, i / ms(1)) for i in range(drop_n)]
        mix_into(out, multiply(drop, drop_env), start, rng.uniform(0.12, 0.22))
    return out


def make_splat(length, text, factor, contour, seed, voice_gain, breath=0.15, body_hz=130.0):
    voice_part = cry(text, factor, contour, breath=breath, seed=seed)
    out = silence(length)
    splat_at = max(0, min(len(voice_part) - ms(70), length - ms(240)))
    mix_into(out, fade(voice_part, ms(4), ms(30)), 0, voice_gain)
    mix_into(out, splat(length - splat_at, seed, body_hz), splat_at, 1.0)
    return out


def make_click(length):
    """A short wooden tick: two damped partials with a fast attack."""
    out = []
    for i in range(length):
        t = i / RATE
        env = math.exp(-t / 0.0035) * min(1.0, i / 8.0)
        out.append(env * (0.7 * math.sin(TWO_PI * 1750.0 * t)
                          + 0.3 * math.sin(TWO_PI * 3900.0 * t)))
    return out


def tone(freq, n, kind, brightness, attack=ms(4), decay=ms(80), sustain=0.7, release=ms(60),
         vibrato=0.0):
    """One synthesised note of n samples; vibrato is its depth in semitones (5.5 Hz)."""
    if vibrato:
        def f(t, base=freq):
            depth = vibrato * min(1.0, t / 0.25)
            return base * 2.0 ** (depth * math.sin(TWO_PI * 5.5 * t) / 12.0)
    else:
        f = freq
    wave_form = {"saw": saw, "square": square}[kind](f, n, brightness)
    return multiply(wave_form, adsr(n, attack, decay, sustain, release))


def brass(freq, n, vibrato=0.0, bright=0.8, release=ms(90)):
    """A synth-brass note: a sawtooth whose filter opens on the attack and closes slowly."""
    raw = tone(freq, n, "saw", 1.0, attack=ms(12), decay=ms(150), sustain=0.75,
               release=release, vibrato=vibrato)
    cutoff = lambda t: freq * (1.5 + 5.0 * bright * math.exp(-t / 0.18)) + 300.0
    return filtered(raw, "low", cutoff, q=1.1)


def make_rows_cleared(length):
    """A sparkling upward sweep: quick FM bells climbing a major chord over a rising swish."""
    out = silence(length)
    notes = ["C6", "E6", "G6", "C7", "E7"]
    step = ms(55)
    for i, name in enumerate(notes):
        n = length - i * step
        bell = fm_bell(note_hz(name), n, 3.5, 1.6, 0.08)
        env = [math.exp(-(j / RATE) / 0.16) * min(1.0, j / ms(2)) for j in range(n)]
        mix_into(out, multiply(bell, env), i * step, 0.34)
    swish_n = ms(420)
    swish = filtered(noise(swish_n, 7), "band", lambda t: 1200.0 + 9000.0 * t / 0.42, q=3.0)
    swish_env = [math.sin(math.pi * j / swish_n) ** 2 for j in range(swish_n)]
    mix_into(out, multiply(swish, swish_env), 0, 0.55)
    # A soft low chord underneath gives the sweep a body.
    for name in ("C4", "G4"):
        pad = tone(note_hz(name), length, "square", 0.6, attack=ms(20), decay=ms(300),
                   sustain=0.3, release=ms(350))
        mix_into(out, pad, 0, 0.12)
    return out


def make_start(length):
    """The start jingle: a bright brass pick-up climbing to a held, shimmering major chord."""
    out = silence(length)
    pickup = [("G4", 0), ("C5", 1), ("E5", 2), ("G5", 3)]
    step = ms(115)
    for name, i in pickup:
        mix_into(out, brass(note_hz(name), ms(140)), i * step, 0.42)
    chord_at = 4 * step
    chord_n = length - chord_at
    for name, gain in (("C5", 0.26), ("E5", 0.22), ("G5", 0.22), ("C6", 0.26)):
        mix_into(out, brass(note_hz(name), chord_n, vibrato=0.12, release=ms(450)), chord_at,
                 gain)
    # Bells doubling the top of the chord.
    for name, delay in (("C7", 0), ("G6", ms(90)), ("E6", ms(180))):
        n = chord_n - delay
        bell = fm_bell(note_hz(name), n, 2.0, 1.2, 0.15)
        env = [math.exp(-(j / RATE) / 0.35) * min(1.0, j / ms(2)) for j in range(n)]
        mix_into(out, multiply(bell, env), chord_at + delay, 0.10)
    # Drum hits on the chord: a low thump and a noise crash.
    thump_n = ms(250)
    thump = multiply(sine(lambda t: 110.0 * math.exp(-t / 0.05) + 50.0, thump_n),
                     [math.exp(-(j / RATE) / 0.08) for j in range(thump_n)])
    mix_into(out, fade(thump, ms(1), ms(10)), chord_at, 0.35)
    crash_n = ms(700)
    crash = filtered(noise(crash_n, 11), "high", 4000.0)
    crash_env = [math.exp(-(j / RATE) / 0.22) * min(1.0, j / ms(1)) for j in range(crash_n)]
    mix_into(out, multiply(crash, crash_env), chord_at, 0.10)
    return out


def make_level_up(length):
    """The level-up fanfare: "ta-ta-ta-taaa" on a rising triad, the last note a full chord."""
    out = silence(length)
    hits = [("C5", 0, ms(110)), ("E5", ms(125), ms(110)), ("G5", ms(250), ms(110))]
    for name, at, n in hits:
        mix_into(out, brass(note_hz(name), n, bright=1.0), at, 0.36)
    final_at = ms(375)
    final_n = length - final_at
    for name, gain in (("C6", 0.30), ("G5", 0.20), ("E5", 0.20), ("C5", 0.22)):
        mix_into(out, brass(note_hz(name), final_n, vibrato=0.15, bright=1.0, release=ms(400)),
                 final_at, gain)
    sparkle_n = final_n
    sparkle = fm_bell(note_hz("E7"), sparkle_n, 3.0, 1.0, 0.1)
    sparkle_env = [math.exp(-(j / RATE) / 0.25) * min(1.0, j / ms(2)) for j in range(sparkle_n)]
    mix_into(out, multiply(sparkle, sparkle_env), final_at, 0.10)
    return out


def make_game_over(length):
    """A sad, muted "wah-wah-waaah": three falling notes, the last one sagging further."""
    out = silence(length)
    notes = [("G4", 0, ms(230)), ("F#4", ms(250), ms(230))]
    for name, at, n in notes:
        mix_into(out, muted(note_hz(name), n, lambda t: 0.0), at, 0.55)
    last_at = ms(500)
    last_n = length - last_at
    base = note_hz("F4")
    mix_into(out, muted(base, last_n, lambda t: -1.0 * max(0.0, t - 0.2) / 0.35), last_at, 0.6)
    return out


def muted(freq, n, bend):
    """A muted-trombone note: a sawtooth through a "wah" band-pass that opens and closes once;
    bend(t) lowers the pitch by that many semitones, with a slow vibrato."""
    def f(t):
        return freq * 2.0 ** ((bend(t) + 0.15 * math.sin(TWO_PI * 5.0 * t) * min(1.0, t / 0.2))
                              / 12.0)
    raw = multiply(saw(f, n, 0.9), adsr(n, ms(15), ms(120), 0.8, ms(70)))
    duration = n / RATE
    wah = filtered(raw, "band", lambda t: 500.0 + 1400.0 * math.sin(math.pi * min(1.0, t /
                                                                                   duration)),
                   q=2.0)
    body = filtered(raw, "low", 900.0)
    return [2.0 * a + 0.5 * b for a, b in zip(wah, body)]


def make_farewell(length):
    """A cheerful "bye bye!" in a lemming's voice, with a little two-note chime under it."""
    voice_part = cry("bye bye!", 1.35, FAREWELL_CONTOUR, seed=404)
    out = silence(length)
    mix_into(out, fade(voice_part, ms(4), ms(40)), 0, 0.95)
    for name, at in (("G6", ms(20)), ("C7", ms(230))):
        n = length - at
        bell = fm_bell(note_hz(name), n, 2.0, 0.8, 0.1)
        env = [math.exp(-(j / RATE) / 0.18) * min(1.0, j / ms(2)) for j in range(n)]
        mix_into(out, multiply(bell, env), at, 0.10)
    return out


# ----------------------------------------------------------------------------------------------
# Levels and output


def normalise_peak(signal, peak):
    top = max(abs(s) for s in signal) or 1.0
    return [s * peak / top for s in signal]


def rms(signal):
    return math.sqrt(sum(s * s for s in signal) / len(signal))


def level(signal, rms_goal):
    """Brings a sound to its loudness goal without letting its peak pass PEAK."""
    current = rms(signal) or 1.0
    top = max(abs(s) for s in signal) or 1.0
    gain = min(rms_goal / current, PEAK / top)
    return [s * gain for s in signal]


def write_wav(path, signal):
    data = bytes(min(255, max(0, int(round(128.0 + 127.0 * s)))) for s in signal)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(RATE)
        w.writeframes(data)


# The cries' pitch contours: (fraction of the cry, Hz) points. Each leaps up at its start and
# then falls or wavers, as a small creature's cry does.
SCREAM_CONTOUR = [(0.0, 640.0), (0.12, 1000.0), (0.3, 920.0), (1.0, 560.0)]
DISMAY_CONTOUR = [(0.0, 700.0), (0.08, 950.0), (0.3, 820.0), (0.42, 1020.0), (1.0, 600.0)]
SQUEAK_CONTOUR = [(0.0, 820.0), (0.15, 1250.0), (0.7, 1180.0), (1.0, 1050.0)]
FAREWELL_CONTOUR = [(0.0, 560.0), (0.1, 720.0), (0.35, 650.0), (0.5, 780.0), (0.6, 840.0),
                    (1.0, 560.0)]

# Name of the WAV file, exact length in samples, maker, loudness goal (RMS).
CATALOGUE = [
    ("splat1.wav", 13033,
     lambda n: make_splat(n, "Aaaah!", 1.55, SCREAM_CONTOUR, 101, 0.85), 0.22),
    ("splat2.wav", 13149,
     lambda n: make_splat(n, "Oh no!", 1.5, DISMAY_CONTOUR, 202, 0.85, body_hz=110.0), 0.22),
    ("splat3.wav", 11595,
     lambda n: make_splat(n, "Eeek!", 1.6, SQUEAK_CONTOUR, 303, 0.85, breath=0.04,
                          body_hz=150.0), 0.22),
    ("rows_cleared.wav", 18750, make_rows_cleared, 0.18),
    ("click.wav", 469, make_click, 0.16),
    ("start.wav", 35966, make_start, 0.20),
    ("level_up.wav", 28178, make_level_up, 0.20),
    ("game_over.wav", 23148, make_game_over, 0.20),
    ("farewell.wav", 14453, make_farewell, 0.17),
]


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "assets", "samples")
    for name, length, maker, rms_goal in CATALOGUE:
        sound = fit(level(fit(maker(length), length), rms_goal), length)
        write_wav(os.path.join(out_dir, name), sound)
        print("%-18s %6d samples  peak %.2f  rms %.3f" % (name, len(sound),
                                                          max(abs(s) for s in sound), rms(sound)))


if __name__ == "__main__":
    main()
