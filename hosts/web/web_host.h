// SPDX-License-Identifier: GPL-2.0-or-later
// The web host: the virtual PC in a browser page, on the one thread of the page's machine worker
// (kwadox2-machine.js). The program's waits yield to the worker's event loop (ASYNCIFY unwinds
// the program's stack and rewinds it when the sleep ends), so the page's input, drawing and
// audio run between two steps of the program.
#pragma once

#include <cstdint>

#include "pc/host_api/machine.h"
#include "pc/host_api/machine_config.h"

// Runs `program` on the machine until it ends and returns its exit status; the page is told
// when it has ended. `before_start` (if given) sees the machine's settings just before.
int RunWebProgram(int (*program)(), void (*before_start)(const MachineConfig& config) = nullptr);

// Host input arrived: a sleeping program wakes now instead of at its deadline.
void WakeProgram();

// The machine time the page's clock shows now.
MachineTime WebHostClock();
