// SPDX-License-Identifier: GPL-2.0-or-later
// Helpers for test programs that talk to the sound devices the way a DOS program does.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/host_api/machine.h"

// Lets `ms` milliseconds of machine time pass, serving interrupts (by idle port reads, so
// the wait ends on time whatever device events lie beyond it).
void WaitMilliseconds(uint32_t ms);

// The DSP at `base`: reset (true when it answered 0xAA within 100 status reads) and a
// command byte written once the DSP is ready for it.
bool DspReset(uint16_t base);
void DspWrite(uint16_t base, uint8_t value);

// Programs DMA channel 0-3 or 5-7 for a memory-to-device transfer of `count` + 1 units
// from physical `address`, as a game does: mask, flip-flop, address, count, page, mode,
// unmask. Channels 5-7 take the word address and count.
void ProgramDma(uint8_t channel, uint32_t address, uint16_t count, uint8_t mode);

// One FM register write with the chip's delays (6 and 35 status reads).
void FmWrite(uint8_t reg, uint8_t value);

// Renders every frame up to the current machine time (lockstep) and appends them.
void RenderDue(std::vector<int16_t>* stereo);
