// The machine's own bookkeeping shared by its parts (clock, scheduler, CPU thread). Not for
// devices outside platform/pc/ nor for game code.
#pragma once

#include <cstdint>

#include "platform/pc/host_api/machine.h"

// The machine clock without consulting the host, and moving it forward (never backwards).
MachineTime MachineClock();
void AdvanceMachineClock(MachineTime time);
// One ISA bus cycle: 1 us of machine time (1.193182 clocks on average).
void AddPortAccessTime();
// The host's clock (the machine clock when no host is attached).
MachineTime HostNow();

// The earliest next_event over all devices, and bringing every device up to `now`.
MachineTime EarliestDeviceEvent();
void AdvanceDevices(MachineTime now);

// True on the thread that runs (or last ran) the program.
bool OnCpuThread();

// Every port back to unmapped (devices map theirs again when reset).
void UnmapAllPorts();

// The CPU's power-on state: interrupts enabled, empty vector table, no handler running.
void ResetCpu();

// WaitForInterrupt with a deadline: never sleeps past `deadline` even when no device event
// comes before it (the BIOS wait service behind DelayMs).
void WaitForInterruptUntil(MachineTime deadline);
