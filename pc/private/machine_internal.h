// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's own bookkeeping shared by its parts (clock, scheduler, CPU thread). Not for
// devices outside pc/ nor for game code.
#pragma once

#include <cstdint>

#include "pc/host_api/machine.h"
#include "pc/host_api/replay_input.h"

// The machine clock without consulting the host, and moving it forward (never backwards).
MachineTime MachineClock();
void AdvanceMachineClock(MachineTime time);
// One ISA bus cycle: 1 us of machine time (1.193182 clocks on average).
void AddPortAccessTime();
// The host's clock (the machine clock when no host is attached).
MachineTime HostNow();

// The earliest next event over all devices. Only the devices whose event found last has come by
// `now` are asked again, or `every` device (after DeviceEventsChanged): a device's next event
// stays the same until it changes or its time comes.
MachineTime LookUpDeviceEvents(bool every, MachineTime now);
// Brings the devices up to `now`: those looked up again since they were last brought up, and
// those without events. The others have nothing to do before their next event.
void AdvanceDevices(MachineTime now);

// True on the thread that runs (or last ran) the program.
bool OnCpuThread();

// Every port back to unmapped (devices map theirs again when reset).
void UnmapAllPorts();

// The CPU's power-on state: machine time 0, interrupts enabled, empty vector table, no
// handler running.
void ResetCpu();

// WaitForInterrupt with a deadline: never sleeps past `deadline` even when no device event
// comes before it (the BIOS wait service behind DelayMs).
void WaitForInterruptUntil(MachineTime deadline);

// The number of the yield point the CPU thread last passed (1 for the program's first).
uint64_t YieldCount();

// Host input at the yield point `yield`: what hosts posted since the last one, or during
// playback the recorded events of this yield point, stamped and applied to the devices.
// Returns the number of the next yield point that can have input: the next one while hosts
// post input, the one of the next recorded event during playback.
uint64_t ApplyHostInput(uint64_t yield);
// Whether hosts posted input that no yield point has taken yet.
bool HostInputPending();
// During playback: the machine time of the next recorded event when it belongs to yield
// point `yield` or an earlier one (out of step), else kNever.
MachineTime PlaybackInputTime(uint64_t yield);
// Hands a mark of the program to the recorder, stamped with the current yield point.
void NotifyRunMark(uint8_t mark, const uint8_t* record, uint8_t size);
