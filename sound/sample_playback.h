// SPDX-License-Identifier: GPL-2.0-or-later
// Digital sample playback: one ".SMP" sample at a time by single-cycle DMA.
#pragma once

#include <cstdint>

#include "pc/cpu.h"

void InstallSoundIrq(InterruptHandler handler);
void RemoveSoundIrq();
void PlaySample(const uint8_t* sample);
bool IsSampleFinished();
// PlaySample, then the callers' wait for its end when a card plays and effects are on.
void PlaySampleAndWait(const uint8_t* sample);

// Back to the state a fresh load of the program has (see ResetProgramImage).
void ResetSamplePlayback();
