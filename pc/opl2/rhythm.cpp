// SPDX-License-Identifier: GPL-2.0-or-later
// Register 0xBD's drum bits.
#include "pc/opl2/rhythm.h"

#include "pc/opl2/operator.h"

namespace opl2 {

namespace {

void KeyDrum(Operator& op, const Pitch& pitch, bool on) {
    if (on) {
        KeyOn(op, kKeyDrum, pitch);
    } else {
        KeyOff(op, kKeyDrum);
    }
}

}  // namespace

void WriteDrums(Rhythm& r, Operator* drums[6], const Pitch* pitches[3], uint8_t value) {
    r.bits = value & 0x3F;
    r.on = value & 0x20;
    // drums: the bass drum's two operators, hi-hat, snare, tom-tom, top cymbal.
    KeyDrum(*drums[0], *pitches[0], r.on && (value & 0x10));
    KeyDrum(*drums[1], *pitches[0], r.on && (value & 0x10));
    KeyDrum(*drums[2], *pitches[1], r.on && (value & 0x01));
    KeyDrum(*drums[3], *pitches[1], r.on && (value & 0x08));
    KeyDrum(*drums[4], *pitches[2], r.on && (value & 0x04));
    KeyDrum(*drums[5], *pitches[2], r.on && (value & 0x02));
}

}  // namespace opl2
