// SPDX-License-Identifier: GPL-2.0-or-later
// The FM chip's rhythm section and its noise generator (docs/opl2.md, "Rhythm"). With the
// rhythm bit of register 0xBD set, channels 6 to 8 play five drums: the bass drum on channel
// 6 as an ordinary two-operator voice, and hi-hat, snare, tom-tom and top cymbal on the four
// single operators of channels 7 and 8, whose wave positions are made from bits of the
// hi-hat's and the cymbal's phase and from the noise.
#pragma once

#include <cstdint>

namespace opl2 {

// The 23-bit noise shift register; it steps once per operator slot, 36 times a sample.
// Returns the register `steps` (at most 9) steps on from `noise`.
constexpr uint32_t AdvanceNoise(uint32_t noise, uint32_t steps) {
    const uint32_t fresh = (noise ^ (noise >> 14)) & ((1u << steps) - 1);
    return (noise >> steps) | (fresh << (23 - steps));
}

// The register one step back: the bit shifted out is recovered from the one shifted in.
constexpr uint32_t RewindNoise(uint32_t noise, uint32_t steps) {
    for (uint32_t i = 0; i < steps; ++i) {
        const uint32_t low = ((noise >> 22) ^ (noise >> 13)) & 1;
        noise = ((noise << 1) & 0x7FFFFF) | low;
    }
    return noise;
}

// The drums hear the noise register as it was seven slot steps before their sample began.
constexpr uint32_t kNoiseLead = 7;

struct Rhythm {
    uint8_t bits = 0;  // register 0xBD's low six: rhythm on, then BD, SD, TT, TC, HH keys
    bool on = false;
    // Phase bits kept from the hi-hat's and the top cymbal's generators.
    bool hat2 = false, hat3 = false, hat7 = false, hat8 = false;
    bool cymbal3 = false, cymbal5 = false;
    uint32_t noise = RewindNoise(1, kNoiseLead);  // as the drums hear it this sample
};

// The hi-hat's wave position (its phase generator's own position is `position`, which
// also keeps its bits for the snare and the cymbal), from the noise bit heard now.
inline uint16_t HiHatPosition(Rhythm& r, uint16_t position, uint16_t bits, uint32_t noise) {
    r.hat2 = (bits >> 2) & 1;
    r.hat3 = (bits >> 3) & 1;
    r.hat7 = (bits >> 7) & 1;
    r.hat8 = (bits >> 8) & 1;
    if (!r.on) return position;
    const uint32_t mixed = (r.hat2 ^ r.hat7) | r.hat3 | (r.cymbal3 ^ r.cymbal5);
    return static_cast<uint16_t>((mixed << 9) | ((mixed ^ (noise & 1)) ? 0xD0 : 0x34));
}

inline uint16_t SnarePosition(const Rhythm& r, uint32_t noise) {
    return static_cast<uint16_t>((uint32_t{r.hat8} << 9) | ((r.hat8 ^ (noise & 1) ^ 1u) << 8));
}

inline void KeepCymbalBits(Rhythm& r, uint16_t position) {
    r.cymbal3 = (position >> 3) & 1;
    r.cymbal5 = (position >> 5) & 1;
}

inline uint16_t CymbalPosition(Rhythm& r, uint16_t position) {
    KeepCymbalBits(r, position);
    const uint32_t mixed = (r.hat2 ^ r.hat7) | r.hat3 | (r.cymbal3 ^ r.cymbal5);
    return static_cast<uint16_t>((mixed << 9) | 0x100);
}

}  // namespace opl2

namespace opl2 {

struct Operator;
struct Pitch;

// A write to register 0xBD's low six bits: the rhythm mode and the drums' keys. `drums` are
// the bass drum's two operators, then hi-hat, snare, tom-tom and top cymbal; `pitches` those
// of channels 6, 7 and 8.
void WriteDrums(Rhythm& r, Operator* drums[6], const Pitch* pitches[3], uint8_t value);

}  // namespace opl2
