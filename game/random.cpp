// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/random.h"

#include "pc/bios.h"

namespace {

// The generator's state before any seed.
constexpr uint32_t kUnseededState = 1;

uint32_t RandomState = kUnseededState;

}  // namespace

void SeedRandom(uint32_t seed) {
    RandomState = seed;
}

void SeedRandomFromClock() {
    SeedRandom(BiosTimeOfDaySeconds());
}

// The classic multiplier and increment of a 32-bit state; bits 16..30 are the next value
// 0..32767, scaled to 0..n - 1 with 32-bit intermediate arithmetic.
uint16_t RandomBelow(uint16_t n) {
    RandomState = RandomState * 1103515245u + 12345u;
    const uint32_t r = (RandomState >> 16) & 0x7FFF;
    return uint16_t(r * n / 32768);
}

void ResetRandom() {
    RandomState = kUnseededState;
}
