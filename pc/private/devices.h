// SPDX-License-Identifier: GPL-2.0-or-later
// What the devices of the virtual PC use to attach themselves to it. Not for game code.
// Each device keeps its state at file scope in its own module, in names with the g_ prefix.
#pragma once

#include <cstdint>

#include "pc/host_api/machine.h"

// Port handlers for an inclusive range of ports. Unmapped ports read FFh and ignore writes.
using PortReader = uint8_t (*)(uint16_t port);
using PortWriter = void (*)(uint16_t port, uint8_t value);
void MapPorts(uint16_t first, uint16_t last, PortReader reader, PortWriter writer);

// Requests interrupt line 0..15 (an edge) through the two 8259s (line 2 cascades 8..15).
void RaiseIrq(uint8_t line);

// The host under the running program (null outside RunProgram).
const Host* CurrentHost();

// Tells the host the display changed (throttled to the retrace rate by the machine).
void DisplayChanged();

// Tells the scheduler that the device's next event may have changed: a device calls it
// wherever anything but its own advance changes its next event (a port access, host input, a
// call from another device). The scheduler looks at the devices again at the next yield point.
void DeviceEventsChanged();

// The yield point every BIOS, DOS and driver service passes on entry (port accesses pass it
// on their own): dispatches the interrupts that are due.
void YieldPoint();
