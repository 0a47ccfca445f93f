// SPDX-License-Identifier: GPL-2.0-or-later
// Streams of FM register writes at output frames for comparing the FM chip with the OPL3
// emulator in Debian's libadplug: the game's song as its sequencer writes it, and seeded
// streams of notes and of writes to any register.
#pragma once

#include <cstdint>
#include <vector>

// A register write at an output frame, or (reset) the chip put back to its power-on state
// there, as the mixer does when the machine restarts.
struct TimedWrite {
    uint64_t frame;
    uint8_t reg;
    uint8_t value;
    bool reset = false;
};

struct Mismatch {
    int64_t frame = -1;  // the first frame where the two differ; -1: none
    int side = 0;
    int16_t expected = 0;
    int16_t actual = 0;
};

// Plays `writes` (in frame order) and `tail` frames after the last through both chips the
// way the mixer does: each frame up to a write rendered, in pieces of at most a device
// buffer, then the write.
Mismatch PlayBoth(const std::vector<TimedWrite>& writes, uint64_t tail);

// The FM writes the game's sequencer makes while it plays the built-in song for `seconds`
// (a whole pass is 80 s), then with the music switched off and on again, and after a reset
// of the chip.
std::vector<TimedWrite> SongWrites(uint32_t seconds);

// Notes on random channels with random instruments, key storms, the rhythm section and
// pauses long enough for envelopes to die out.
std::vector<TimedWrite> NoteStream(uint32_t seed, int events);
// Any value to any register number, now and then a reset.
std::vector<TimedWrite> AnyRegisterStream(uint32_t seed, int events);
// Three rounds of more writes at one moment than the chip's write queue holds (1024).
std::vector<TimedWrite> FullQueueStream(uint32_t seed);
