// The Host of the SDL program: machine time follows the steady clock, and the CPU thread
// sleeps on a condition variable until its deadline or until host input arrives.
#pragma once

#include "platform/pc/host_api/machine.h"

// Starts machine time at 0 now. `display_changed` runs on the CPU thread whenever the
// display changes, `file_problem` when a file could not be read or saved; neither may block.
const Host* StartCpuThreadHost(bool has_display, void (*display_changed)(),
                               void (*file_problem)(const FileProblem&));

// Host input arrived for the machine: ends the CPU thread's sleep.
void WakeCpuThread();
