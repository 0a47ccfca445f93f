// SPDX-License-Identifier: GPL-2.0-or-later
// The game's random numbers: our own 15-bit linear congruential generator, the same sequence
// on every platform for the same seed.
#pragma once

#include <cstdint>

void SeedRandom(uint32_t seed);
// Seeds the generator from the time of day, as the program does at start-up.
void SeedRandomFromClock();
// A uniform random integer 0..n - 1.
uint16_t RandomBelow(uint16_t n);

// Back to the state a fresh load of the program has (see ResetProgramImage).
void ResetRandom();
