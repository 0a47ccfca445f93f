// SPDX-License-Identifier: GPL-2.0-or-later
// A channel's register writes (docs/opl2.md, "Register map").
#include "pc/opl2/channel.h"

namespace opl2 {

namespace {

// The key-scale number: the block and, by NTS, F-number bit 9 or bit 8.
void Retune(Channel& ch, Operator* ops[2], bool note_select) {
    Pitch& p = ch.pitch;
    const uint32_t bit = (p.f_number >> (note_select ? 8 : 9)) & 1;
    p.key_scale = static_cast<uint8_t>((uint32_t{p.block} << 1) | bit);
    UpdateKeyScaleLevel(*ops[0], p);
    UpdateKeyScaleLevel(*ops[1], p);
}

}  // namespace

void WriteFrequencyLow(Channel& ch, Operator* ops[2], uint8_t value, bool note_select) {
    ch.pitch.f_number = static_cast<uint16_t>((ch.pitch.f_number & 0x300) | value);
    Retune(ch, ops, note_select);
}

void WriteFrequencyHigh(Channel& ch, Operator* ops[2], uint8_t value, bool note_select) {
    ch.pitch.f_number = static_cast<uint16_t>((ch.pitch.f_number & 0xFF) | ((value & 3) << 8));
    ch.pitch.block = (value >> 2) & 7;
    Retune(ch, ops, note_select);
}

void WriteConnection(Channel& ch, uint8_t value) {
    ch.feedback = (value >> 1) & 7;
    ch.additive = value & 1;
}

}  // namespace opl2
