// SPDX-License-Identifier: GPL-2.0-or-later
// The three cries of a crushed lemming, one of which is chosen at random for each splat.
#include "assets/samples.h"

const uint8_t* const SplatSamples[3] = {SampleSplat1, SampleSplat2, SampleSplat3};
