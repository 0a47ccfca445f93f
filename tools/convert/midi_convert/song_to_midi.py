#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Converts the song's text form (assets/song/song.txt) into a standard MIDI file of format 0
for the FM sequencer, written as a C++ array.

    song_to_midi.py SONG.txt OUTPUT.cpp HEADER

The text form, line by line ('#' at a line's start or after a space starts a comment):

    tempo 500000                  microseconds per quarter note
    division 420                  ticks per quarter note (a step, a sixteenth, is division / 4)
    bend_range 1                  pitch-bend range in semitones
    instrument NAME               an FM patch; two indented lines follow, each of 14 numbers:
      mod  ksl mul fb ar sl eg dr rr tl am vib ksr fm wave      the modulator
      car  ksl mul fb ar sl eg dr rr tl am vib ksr fm wave      the carrier
    channel N NAME INSTRUMENT velocity V gap G
                                  MIDI channel N (0..8) named NAME, its patch at the start, its
                                  note velocity and the ticks by which each note is released
                                  before its written end
    pattern NAME                  indented lines of tokens follow; '|' marks a bar line and is
                                  checked to fall on a whole bar
    section NAME BARS             indented lines follow: 'CHANNEL[,CHANNEL...]: ITEM ...', an
                                  ITEM being a pattern, PATTERN*N, -*N (N bars of rest) or
                                  @INSTRUMENT (a new patch from there on)
    order SECTION ...             the sections from the song's start to its end (it then repeats)

Tokens of a pattern:

    C5:4        a note (C, D, E, F, G, A, B; # or b; octave; C4 = MIDI 60) lasting 4 steps
    -:2         a rest of 2 steps
    A3+C4:16    notes sounding together, one per channel of the section line
    arp(A4,C5,E5):16
                one-step notes cycling through the list for 16 steps
    grid C2 x...x...X...x...
                a drum line: x a hit, X an accented hit, . a rest, one step per character
    %90         channel pressure 90 here (the sounding note's volume becomes 90)

and after a note's length: !V its velocity, / a slide up from a semitone below, ~ a vibrato in
its second half, _ no release: the next note follows at once, gliding without a new attack.
"""

import math
import re
import sys

STEPS_PER_BAR = 16
MANUFACTURER = bytes([0x00, 0x00, 0x3F])
KIND_INSTRUMENT = 1
KIND_LAYOUT = 2
KIND_BEND_RANGE = 3
BEND_CENTRE = 0x2000
MAX_VOICE = 8

# Order of events sharing a tick: a note is released before the next one starts on its channel,
# and a patch or a bend is in place before the note that uses it.
ORDER_META, ORDER_OFF, ORDER_INSTRUMENT, ORDER_BEND, ORDER_ON, ORDER_PRESSURE = range(6)

PARAMETER_NAMES = "ksl mul fb ar sl eg dr rr tl am vib ksr fm wave".split()
PARAMETER_LIMITS = [3, 15, 7, 15, 15, 1, 15, 15, 63, 1, 1, 1, 1, 3]


class SongError(Exception):
    pass


def note_number(name):
    m = re.fullmatch(r"([A-G])([#b]?)(-?\d)", name)
    if not m:
        raise SongError("bad note %r" % name)
    base = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}[m.group(1)]
    base += {"#": 1, "b": -1, "": 0}[m.group(2)]
    number = base + 12 * (int(m.group(3)) + 1)
    if not 0 <= number <= 127:
        raise SongError("note %r out of range" % name)
    return number


class Note:
    def __init__(self, step, steps, pitches, velocity, slide, vibrato, tie):
        self.step = step
        self.steps = steps
        self.pitches = pitches
        self.velocity = velocity
        self.slide = slide
        self.vibrato = vibrato
        self.tie = tie


class Pattern:
    """Notes of one pattern; steps counted from the pattern's start."""

    def __init__(self, name):
        self.name = name
        self.notes = []
        self.pressures = []
        self.length = 0

    def bar_line(self, line_no):
        if self.length % STEPS_PER_BAR:
            raise SongError("line %d: bar line at step %d of pattern %s is not on a bar" %
                            (line_no, self.length, self.name))

    def token(self, token, line_no):
        if token == "|":
            self.bar_line(line_no)
            return
        if token.startswith("%"):
            self.pressures.append((self.length, int(token[1:])))
            return
        m = re.fullmatch(r"(arp\(([^)]*)\)|[^:]+):(\d+)((?:![0-9]+|[/~_])*)", token)
        if not m:
            raise SongError("line %d: bad token %r" % (line_no, token))
        head, arp_notes, steps, mods = m.group(1), m.group(2), int(m.group(3)), m.group(4)
        if steps < 1:
            raise SongError("line %d: zero length in %r" % (line_no, token))
        vel = re.search(r"!(\d+)", mods)
        velocity = int(vel.group(1)) if vel else None
        if velocity is not None and not 1 <= velocity <= 127:
            raise SongError("line %d: velocity out of range in %r" % (line_no, token))
        if arp_notes is not None:
            cycle = [note_number(n) for n in arp_notes.split(",")]
            for i in range(steps):
                self.notes.append(Note(self.length + i, 1, [cycle[i % len(cycle)]], velocity,
                                       False, False, False))
        elif head != "-":
            pitches = [note_number(n) for n in head.split("+")]
            self.notes.append(Note(self.length, steps, pitches, velocity, "/" in mods,
                                   "~" in mods, "_" in mods))
        self.length += steps

    def grid(self, note, hits, line_no):
        pitch = note_number(note)
        for ch in hits:
            if ch in "xX":
                self.notes.append(Note(self.length, 1, [pitch], 127 if ch == "X" else None,
                                       False, False, False))
            elif ch != ".":
                raise SongError("line %d: bad grid character %r" % (line_no, ch))
            self.length += 1


class Song:
    def __init__(self):
        self.tempo = None
        self.division = None
        self.bend_range = None
        self.instruments = {}
        self.channels = {}  # name -> (number, instrument, velocity, gap)
        self.patterns = {}
        self.sections = {}  # name -> (bars, [(channel names, items)])
        self.order = []


def parse_values(words, line_no):
    if len(words) != 15 or words[0] not in ("mod", "car"):
        raise SongError("line %d: expected 'mod' or 'car' and 14 numbers" % line_no)
    values = [int(w) for w in words[1:]]
    for name, value, limit in zip(PARAMETER_NAMES, values, PARAMETER_LIMITS):
        if not 0 <= value <= limit:
            raise SongError("line %d: %s = %d is out of range 0..%d" % (line_no, name, value,
                                                                           limit))
    return words[0], values


def parse(text):
    song = Song()
    block = None  # ('instrument', name, dict) / ('pattern', Pattern) / ('section', name)
    for line_no, raw in enumerate(text.splitlines(), 1):
        line = re.sub(r"(^|\s)#.*", "", raw).rstrip()
        if not line.strip():
            continue
        words = line.split()
        if line[0] not in " \t":
            block = None
            key = words[0]
            if key in ("tempo", "division", "bend_range"):
                setattr(song, key, int(words[1]))
            elif key == "instrument":
                block = ("instrument", words[1], {})
                song.instruments[words[1]] = block[2]
            elif key == "channel":
                if len(words) != 8 or words[4] != "velocity" or words[6] != "gap":
                    raise SongError("line %d: channel N NAME INSTRUMENT velocity V gap G" %
                                    line_no)
                number = int(words[1])
                if not 0 <= number <= MAX_VOICE:
                    raise SongError("line %d: channel %d is not a melodic voice" %
                                    (line_no, number))
                song.channels[words[2]] = (number, words[3], int(words[5]), int(words[7]))
            elif key == "pattern":
                block = ("pattern", Pattern(words[1]))
                song.patterns[words[1]] = block[1]
            elif key == "section":
                block = ("section", words[1])
                song.sections[words[1]] = (int(words[2]), [])
            elif key == "order":
                song.order.extend(words[1:])
            else:
                raise SongError("line %d: unknown keyword %r" % (line_no, key))
            continue
        if block is None:
            raise SongError("line %d: indented line outside a block" % line_no)
        if block[0] == "instrument":
            which, values = parse_values(words, line_no)
            block[2][which] = values
        elif block[0] == "pattern":
            if words[0] == "grid":
                block[1].grid(words[1], "".join(words[2:]), line_no)
            else:
                for token in words:
                    block[1].token(token, line_no)
        else:
            head, _, items = line.partition(":")
            names = [n.strip() for n in head.split(",")]
            song.sections[block[1]][1].append((names, items.split(), line_no))
    for key in ("tempo", "division", "bend_range"):
        if getattr(song, key) is None:
            raise SongError("missing %s" % key)
    if song.division % 4:
        raise SongError("the division must be a multiple of 4")
    return song


def instrument_values(song, name):
    patch = song.instruments.get(name)
    if patch is None or "mod" not in patch or "car" not in patch:
        raise SongError("instrument %s is not defined with 'mod' and 'car'" % name)
    mod, car = patch["mod"], patch["car"]
    return mod[:13] + car[:13] + [mod[13], car[13]]


def sequencer_meta(kind, payload):
    data = MANUFACTURER + bytes([kind >> 8, kind & 0xFF]) + bytes(payload)
    return bytes([0xFF, 0x7F]) + vlq(len(data)) + data


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


class Events:
    def __init__(self):
        self.items = []  # (tick, order, serial, bytes)

    def add(self, tick, order, data):
        self.items.append((tick, order, len(self.items), data))


def bend_event(channel, value):
    return bytes([0xE0 | channel, value & 0x7F, (value >> 7) & 0x7F])


def add_note(events, channel, start, length, pitch, velocity, gap, note, song, followed):
    """One note with its bends; returns nothing. followed: the next note glides on from it."""
    end = start + length if followed else start + max(1, length - gap)
    if note.slide:
        slide_ticks = min(length // 2, song.division // 8)
        parts = 4
        for i in range(parts):
            value = BEND_CENTRE * i // parts
            events.add(start + slide_ticks * i // parts, ORDER_BEND, bend_event(channel, value))
        events.add(start + slide_ticks, ORDER_BEND, bend_event(channel, BEND_CENTRE))
    events.add(start, ORDER_ON, bytes([0x90 | channel, pitch, velocity]))
    if note.vibrato:
        period = song.division * 2 // 5  # about 5 cycles a second at 120 beats a minute
        first = start + max(length // 2, song.division // 2)
        step = period // 12
        depth = 0x700
        tick = first
        while tick < end - step:
            phase = 2.0 * math.pi * (tick - first) / period
            ramp = min(1.0, (tick - first) / float(period))
            value = BEND_CENTRE + int(round(depth * ramp * math.sin(phase)))
            events.add(tick, ORDER_BEND, bend_event(channel, value))
            tick += step
        events.add(end, ORDER_BEND, bend_event(channel, BEND_CENTRE))
    if not followed:
        events.add(end, ORDER_OFF, bytes([0x80 | channel, pitch, 0x40]))


def build(song):
    step_ticks = song.division // 4
    events = Events()
    events.add(0, ORDER_META, bytes([0xFF, 0x51, 0x03]) + song.tempo.to_bytes(3, "big"))
    events.add(0, ORDER_META, bytes([0xFF, 0x58, 0x04, 4, 2, 24, 8]))
    events.add(0, ORDER_META, sequencer_meta(KIND_LAYOUT, [0]))
    events.add(0, ORDER_META, sequencer_meta(KIND_BEND_RANGE, [song.bend_range]))
    by_number = {}
    for name, (number, instrument, _, _) in song.channels.items():
        if number in by_number:
            raise SongError("channel %d is named twice" % number)
        by_number[number] = name
    for number in sorted(by_number):
        instrument = song.channels[by_number[number]][1]
        events.add(0, ORDER_META, sequencer_meta(KIND_INSTRUMENT,
                                                 [number] + instrument_values(song, instrument)))

    # Each channel's notes in song order, as (absolute step, Note, channel index in its group).
    placed = {name: [] for name in song.channels}
    pressures = []
    bar = 0
    for section_name in song.order:
        if section_name not in song.sections:
            raise SongError("unknown section %s" % section_name)
        bars, lines = song.sections[section_name]
        start = bar * STEPS_PER_BAR
        for names, items, line_no in lines:
            for name in names:
                if name not in song.channels:
                    raise SongError("line %d: unknown channel %s" % (line_no, name))
            at = start
            for item in items:
                if item.startswith("@"):
                    values = instrument_values(song, item[1:])
                    for name in names:
                        number = song.channels[name][0]
                        events.add(at * step_ticks, ORDER_INSTRUMENT,
                                   sequencer_meta(KIND_INSTRUMENT, [number] + values))
                    continue
                pattern_name, _, count = item.partition("*")
                count = int(count) if count else 1
                if pattern_name == "-":
                    at += count * STEPS_PER_BAR
                    continue
                pattern = song.patterns.get(pattern_name)
                if pattern is None:
                    raise SongError("line %d: unknown pattern %s" % (line_no, pattern_name))
                if pattern.length % STEPS_PER_BAR:
                    raise SongError("pattern %s is not whole bars long" % pattern_name)
                for _ in range(count):
                    for note in pattern.notes:
                        if len(note.pitches) > len(names):
                            raise SongError("line %d: pattern %s has chords of %d notes for %d "
                                            "channels" % (line_no, pattern_name,
                                                          len(note.pitches), len(names)))
                        for index, pitch in enumerate(note.pitches):
                            placed[names[index]].append((at + note.step, note, pitch))
                    for step, value in pattern.pressures:
                        for name in names:
                            pressures.append((at + step, song.channels[name][0], value))
                    at += pattern.length
            if at > start + bars * STEPS_PER_BAR:
                raise SongError("line %d: section %s is %d bars, this line is longer" %
                                (line_no, section_name, bars))
        bar += bars
    total_ticks = bar * STEPS_PER_BAR * step_ticks

    for name, notes in placed.items():
        number, _, default_velocity, gap = song.channels[name]
        notes.sort(key=lambda n: n[0])
        for i, (step, note, pitch) in enumerate(notes):
            following = notes[i + 1][0] if i + 1 < len(notes) else None
            if following is not None and following < step + note.steps:
                raise SongError("channel %s: notes overlap at step %d" % (name, following))
            followed = note.tie and following == step + note.steps
            velocity = note.velocity or default_velocity
            add_note(events, number, step * step_ticks, note.steps * step_ticks, pitch,
                     velocity, gap, note, song, followed)
    for step, number, value in pressures:
        events.add(step * step_ticks, ORDER_PRESSURE, bytes([0xD0 | number, value]))

    track = bytearray()
    now = 0
    for tick, _, _, data in sorted(events.items):
        if tick >= total_ticks:
            raise SongError("an event lies beyond the song's end")
        delta = tick - now
        if delta > 0xFFFF:
            raise SongError("a pause of %d ticks is longer than the sequencer can wait" % delta)
        track += vlq(delta) + data
        now = tick
    track += vlq(total_ticks - now) + bytes([0xFF, 0x2F, 0x00])
    header = b"MThd" + (6).to_bytes(4, "big") + (0).to_bytes(2, "big") + \
        (1).to_bytes(2, "big") + song.division.to_bytes(2, "big")
    midi = header + b"MTrk" + len(track).to_bytes(4, "big") + bytes(track)
    if len(midi) > 0xFFFF:
        raise SongError("the song is %d bytes, more than one 64 KB segment" % len(midi))
    return midi


def cpp_source(midi, header):
    lines = ["// Generated by tools/convert/midi_convert/song_to_midi.py from assets/song/song.txt.",
             '#include "%s"' % header, "",
             "const uint8_t MidiSong[%d] = {" % len(midi)]
    for i in range(0, len(midi), 16):
        lines.append("    " + ", ".join("0x%02X" % b for b in midi[i:i + 16]) + ",")
    lines += ["};", "const uint32_t MidiSongSize = sizeof(MidiSong);", ""]
    return "\n".join(lines)


def main():
    if len(sys.argv) != 4:
        sys.stderr.write("usage: song_to_midi.py SONG.txt OUTPUT.cpp HEADER\n")
        sys.exit(2)
    source, cpp_path, header = sys.argv[1:]
    try:
        with open(source) as f:
            midi = build(parse(f.read()))
    except (SongError, ValueError) as e:
        sys.stderr.write("%s: %s\n" % (source, e))
        sys.exit(1)
    with open(cpp_path, "w") as f:
        f.write(cpp_source(midi, header))


if __name__ == "__main__":
    main()
