// SPDX-License-Identifier: GPL-2.0-or-later
// The built-in digital samples, each in the ".SMP" layout.
#pragma once

#include <cstdint>

extern const uint8_t SampleSplat1[];
extern const uint8_t SampleSplat2[];
extern const uint8_t SampleSplat3[];
extern const uint8_t SampleRowsCleared[];
extern const uint8_t SampleClick[];
extern const uint8_t SampleStart[];
extern const uint8_t SampleLevelUp[];
extern const uint8_t SampleGameOver[];
extern const uint8_t SampleFarewell[];
extern const uint8_t* const SplatSamples[3];
