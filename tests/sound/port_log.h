// SPDX-License-Identifier: GPL-2.0-or-later
// Stand-ins for the sound devices that record what a program writes to their ports.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "pc/host_api/machine.h"

struct PortWrite {
    uint16_t port;
    uint8_t value;
    bool interrupts_enabled;  // at the moment of the write
    MachineTime when;
};

// Every write to a recorded port, in order.
extern std::vector<PortWrite> PortLog;

// The writes to one port, values only.
std::vector<uint8_t> WritesTo(uint16_t port);

// The FM chip at 388h/389h as a recorder: the status port reads `FmStatus`.
extern uint8_t FmStatus;
void RecordFmChip();
// The recorded FM writes as (register, value) pairs; a data write without a register write
// before it shows as register -1.
std::vector<std::pair<int, int>> FmRegisterWrites();

// A sound card at `base` that answers its reset and is always ready for a byte but plays
// nothing, and both DMA controllers with their page registers as recorders. The DMA status
// ports (08h, D0h) read `DmaStatus[0]` and `DmaStatus[1]`, cleared by the read.
extern uint8_t DmaStatus[2];
void RecordSoundCard(uint16_t base);

// A little-endian ".SMP" sample of `length` bytes at `rate`.
std::vector<uint8_t> MakeSample(uint16_t length, uint16_t rate);
