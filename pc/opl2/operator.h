// SPDX-License-Identifier: GPL-2.0-or-later
// One operator of the FM chip: its phase generator, its envelope generator and its wave
// lookup (docs/opl2.md, "Operator"). The per-sample steps are here, inline, for the chip's
// sample loop; the register writes are in operator.cpp.
#pragma once

#include <cstdint>

#include "pc/opl2/tables.h"

namespace opl2 {

enum class Stage : uint8_t { kAttack, kDecay, kSustain, kRelease };

// The sources of a key-on: the channel's KEY-ON bit, or a drum's bit in register 0xBD.
constexpr uint8_t kKeyNote = 1;
constexpr uint8_t kKeyDrum = 2;

// What the whole chip shares with its operators while it computes a sample.
struct Clocks {
    uint8_t tremolo;        // the tremolo attenuation now, in envelope steps
    uint8_t vibrato_step;   // 0..7: where the vibrato is in its cycle
    uint8_t vibrato_shift;  // 1 for the 7-cent depth, 0 for 14 cents
    uint8_t envelope_odd;   // 1 on every other sample, when the slow rates may step
    uint8_t envelope_add;   // 1 + trailing zeros of the envelope clock (0: none in 13 bits)
    uint8_t envelope_low;   // the envelope clock's low two bits
};

// The channel's pitch as its operators read it.
struct Pitch {
    uint16_t f_number;  // 10 bits
    uint8_t block;      // 3 bits
    uint8_t key_scale;  // block * 2 + one F-number bit chosen by NTS
};

struct Operator {
    // Register 0x20.
    bool tremolo = false;
    bool vibrato = false;
    bool sustained = false;  // EG-TYP: hold at the sustain level while keyed
    bool key_scale_rate = false;
    uint8_t double_multiple = 1;
    // Register 0x40.
    uint8_t key_scale_shift = 8;
    uint8_t total_level = 0;
    // Registers 0x60 and 0x80.
    uint8_t attack = 0;
    uint8_t decay = 0;
    uint8_t sustain_level = 0;  // in steps of 16 envelope units; 15 means the bottom (31)
    uint8_t release = 0;
    // Register 0xE0.
    uint8_t waveform = 0;

    // Key-scale level attenuation of the channel's pitch, in envelope units (0.1875 dB).
    uint8_t key_scale_level = 0;
    uint8_t key = 0;  // kKeyNote | kKeyDrum
    Stage stage = Stage::kRelease;
    uint16_t envelope = 0x1FF;  // the generator's attenuation, 9 bits
    uint16_t level = 0x1FF;     // with total level, key scaling and tremolo, 9 bits
    uint32_t phase = 0;         // 19 bits of it count; the top 10 are the wave's position
    uint16_t position = 0;      // this sample's wave position (before modulation)
    int16_t out = 0;            // the latest output
    int16_t previous = 0;       // the one before it, for feedback
};

// Register writes (operator.cpp).
void WriteModes(Operator& op, uint8_t value);                       // 0x20
void WriteLevels(Operator& op, uint8_t value, const Pitch& pitch);  // 0x40
void WriteAttackDecay(Operator& op, uint8_t value);                 // 0x60
void WriteSustainRelease(Operator& op, uint8_t value);              // 0x80
void WriteWaveform(Operator& op, uint8_t value);                    // 0xE0
void UpdateKeyScaleLevel(Operator& op, const Pitch& pitch);

// A key-on from `source` (kKeyNote or kKeyDrum); an operator not keyed before starts its
// attack and its phase from zero, and with the fastest attack rate is at full level at once.
void KeyOn(Operator& op, uint8_t source, const Pitch& pitch);
// A key-off from `source`; the release starts once neither source holds the key.
void KeyOff(Operator& op, uint8_t source);

inline uint32_t KeyScaleRate(const Operator& op, const Pitch& pitch) {
    return op.key_scale_rate ? pitch.key_scale : pitch.key_scale >> 2u;
}

// The envelope generator's step for one sample. The level heard this sample comes from the
// attenuation before the step.
inline void StepEnvelope(Operator& op, const Pitch& pitch, const Clocks& clocks) {
    const uint32_t key_scale = KeyScaleRate(op, pitch);
    uint32_t level = op.envelope + (uint32_t{op.total_level} << 2) +
                     (uint32_t{op.key_scale_level} >> op.key_scale_shift) +
                     (op.tremolo ? clocks.tremolo : 0u);
    op.level = static_cast<uint16_t>(level > 0x1FF ? 0x1FF : level);

    uint8_t rate = 0;
    switch (op.stage) {
        case Stage::kAttack:
            rate = op.attack;
            break;
        case Stage::kDecay:
            rate = op.decay;
            break;
        case Stage::kSustain:
            rate = op.sustained ? 0 : op.release;
            break;
        case Stage::kRelease:
            rate = op.release;
            break;
    }

    // The effective rate: four times the register plus the key-scale rate, 0..63.
    const uint32_t scaled = (uint32_t{rate} << 2) + key_scale;
    uint32_t high = scaled >> 2;
    const uint32_t low = scaled & 3;
    if (high > 15) high = 15;
    uint32_t shift = 0;
    if (rate != 0) {
        if (high < 13) {
            // The slow rates step on the ticks of the envelope clock that their rate
            // reaches; rate 12 also steps on every sample between the ticks.
            if (!clocks.envelope_odd) {
                switch (high + clocks.envelope_add) {
                    case 12:
                        shift = 1;
                        break;
                    case 13:
                        shift = (low >> 1) & 1;
                        break;
                    case 14:
                        shift = low & 1;
                        break;
                    default:
                        break;
                }
            } else if (high == 12) {
                shift = 1;
            }
        } else {
            shift = (high & 3) + kRateExtraStep[low][clocks.envelope_low];
            if (shift & 4) shift = 3;
        }
    }

    uint32_t envelope = op.envelope;
    const bool off = (envelope & 0x1F8) == 0x1F8;
    if (op.stage != Stage::kAttack && off) envelope = 0x1FF;
    uint32_t step = 0;
    switch (op.stage) {
        case Stage::kAttack:
            if (envelope == 0) {
                op.stage = Stage::kDecay;
            } else if (shift > 0) {
                // Attack moves by a share of the distance left: ~envelope >> (4 - shift).
                step = 0u - ((envelope >> (4 - shift)) + 1);
            }
            break;
        case Stage::kDecay:
            if ((envelope >> 4) >= op.sustain_level) {
                op.stage = Stage::kSustain;
            } else if (!off && shift > 0) {
                step = 1u << (shift - 1);
            }
            break;
        case Stage::kSustain:
        case Stage::kRelease:
            if (!off && shift > 0) step = 1u << (shift - 1);
            break;
    }
    op.envelope = static_cast<uint16_t>((envelope + step) & 0x1FF);
}

// The phase generator's step: this sample's wave position is the phase before the step.
inline void StepPhase(Operator& op, const Pitch& pitch, const Clocks& clocks) {
    uint32_t f_number = pitch.f_number;
    if (op.vibrato) {
        uint32_t depth = (f_number >> 7) & 7;
        const uint32_t step = clocks.vibrato_step;
        if ((step & 3) == 0) {
            depth = 0;
        } else if (step & 1) {
            depth >>= 1;
        }
        depth >>= clocks.vibrato_shift;
        f_number = (step & 4) ? f_number - depth : f_number + depth;
    }
    const uint32_t base = (f_number << pitch.block) >> 1;
    op.phase = (op.phase + ((base * op.double_multiple) >> 1)) & 0x7FFFF;
    op.position = static_cast<uint16_t>((op.phase >> 9) & 0x3FF);
}

// The amplitude of an attenuation in 1/256 of a factor of two, doubled (4084 at none).
inline int32_t Amplitude(uint32_t attenuation) {
    if (attenuation > 0x1FFF) attenuation = 0x1FFF;
    return kExponent[attenuation & 0xFF] >> (attenuation >> 8);
}

// The wave's value at `position` (10 bits: the top bit is the second half-wave, the next
// the second quarter) at envelope level `level`. A negative half is the ones' complement
// of the positive, so a silent negative half gives -1.
inline int16_t Wave(uint32_t waveform, uint32_t position, uint32_t level) {
    // From level 0x1E0 on every attenuation is 15 octaves or more: nothing is left but the
    // sign of the sine's negative half.
    if (level >= 0x1E0) return (waveform == 0 && (position & 0x200)) ? -1 : 0;
    constexpr uint32_t kSilent = 0x1000;
    const uint32_t quarter = position & 0xFF;
    const bool second_quarter = position & 0x100;
    const bool second_half = position & 0x200;
    const uint32_t mirrored = kLogSine[second_quarter ? quarter ^ 0xFF : quarter];
    uint32_t attenuation = mirrored;
    bool negative = false;
    switch (waveform) {
        case 0:  // sine
            negative = second_half;
            break;
        case 1:  // half sine
            if (second_half) attenuation = kSilent;
            break;
        case 2:  // absolute sine
            break;
        default:  // quarter sines: the rising quarters only
            attenuation = second_quarter ? kSilent : kLogSine[quarter];
            break;
    }
    const int32_t amplitude = Amplitude(attenuation + (level << 3));
    return static_cast<int16_t>(negative ? ~amplitude : amplitude);
}

}  // namespace opl2
