// SPDX-License-Identifier: GPL-2.0-or-later
// An operator's register writes (docs/opl2.md, "Register map").
#include "pc/opl2/operator.h"

namespace opl2 {

void WriteModes(Operator& op, uint8_t value) {
    op.tremolo = value & 0x80;
    op.vibrato = value & 0x40;
    op.sustained = value & 0x20;
    op.key_scale_rate = value & 0x10;
    op.double_multiple = kDoubleMultiple[value & 0x0F];
}

void UpdateKeyScaleLevel(Operator& op, const Pitch& pitch) {
    // Each block below 8 takes off 32 units: block 7 loses 32, block 0 loses 256. Low notes can go
    // below zero, which the unsigned field cannot hold.
    const int level = (kKeyScaleLevel[pitch.f_number >> 6] << 2) - ((8 - pitch.block) << 5);
    op.key_scale_level = static_cast<uint8_t>(level < 0 ? 0 : level);
}

void WriteLevels(Operator& op, uint8_t value, const Pitch& pitch) {
    op.key_scale_shift = kKeyScaleShift[value >> 6];
    op.total_level = value & 0x3F;
    UpdateKeyScaleLevel(op, pitch);
}

void WriteAttackDecay(Operator& op, uint8_t value) {
    op.attack = value >> 4;
    op.decay = value & 0x0F;
}

void WriteSustainRelease(Operator& op, uint8_t value) {
    op.sustain_level = value >> 4;
    // StepEnvelope compares this with envelope >> 4, which reaches 31, so 15 lets the decay run to
    // 0x1F0 instead of stopping at 0xF0.
    if (op.sustain_level == 15) op.sustain_level = 31;
    op.release = value & 0x0F;
}

void KeyOn(Operator& op, uint8_t source, const Pitch& pitch) {
    if (op.key == 0) {
        op.stage = Stage::kAttack;
        // Attack 15 reaches 60 alone; attack 14 gives 56 and needs a key-scale rate of at least 4.
        if (op.attack != 0 && (uint32_t{op.attack} << 2) + KeyScaleRate(op, pitch) >= 60) {
            op.envelope = 0;
            op.stage = Stage::kDecay;
        }
        op.phase = 0;
    }
    op.key = static_cast<uint8_t>(op.key | source);
}

void KeyOff(Operator& op, uint8_t source) {
    if (op.key == 0) return;
    op.key = static_cast<uint8_t>(op.key & ~source);
    // The envelope keeps its value, so the release falls from wherever the attack or decay had got
    // to.
    if (op.key == 0) op.stage = Stage::kRelease;
}

void WriteWaveform(Operator& op, uint8_t value) {
    op.waveform = value & 0x03;
}

}  // namespace opl2
