// SPDX-License-Identifier: GPL-2.0-or-later
// Register 0xBD's drum bits.
#include "pc/opl2/rhythm.h"

#include "pc/opl2/operator.h"

namespace opl2 {

namespace {

void KeyDrum(Operator& op, bool on) {
    op.key = static_cast<uint8_t>(on ? op.key | kKeyDrum : op.key & ~kKeyDrum);
}

}  // namespace

void WriteDrums(Rhythm& r, Operator* drums[6], uint8_t value) {
    r.bits = value & 0x3F;
    r.on = value & 0x20;
    // drums: the bass drum's two operators, hi-hat, snare, tom-tom, top cymbal.
    KeyDrum(*drums[0], r.on && (value & 0x10));
    KeyDrum(*drums[1], r.on && (value & 0x10));
    KeyDrum(*drums[2], r.on && (value & 0x01));
    KeyDrum(*drums[3], r.on && (value & 0x08));
    KeyDrum(*drums[4], r.on && (value & 0x04));
    KeyDrum(*drums[5], r.on && (value & 0x02));
}

}  // namespace opl2
