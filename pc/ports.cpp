// SPDX-License-Identifier: GPL-2.0-or-later
// The I/O port bus: one reader and one writer per port. Every access takes one bus cycle of
// machine time and is a yield point at which due interrupts are dispatched.
#include "pc/ports.h"

#include "pc/private/devices.h"
#include "pc/private/machine_internal.h"

namespace {

constexpr uint32_t kPortCount = 0x10000;

// Null entries are unmapped ports: they read FFh and ignore writes.
PortReader g_readers[kPortCount];
PortWriter g_writers[kPortCount];

}  // namespace

void UnmapAllPorts() {
    for (uint32_t port = 0; port < kPortCount; ++port) {
        g_readers[port] = nullptr;
        g_writers[port] = nullptr;
    }
}

void MapPorts(uint16_t first, uint16_t last, PortReader reader, PortWriter writer) {
    for (uint32_t port = first; port <= last; ++port) {
        g_readers[port] = reader;
        g_writers[port] = writer;
    }
}

uint8_t PortIn(uint16_t port) {
    AddPortAccessTime();
    YieldPoint();
    PortReader reader = g_readers[port];
    return reader ? reader(port) : 0xFF;
}

void PortOut(uint16_t port, uint8_t value) {
    AddPortAccessTime();
    PortWriter writer = g_writers[port];
    if (writer) {
        writer(port, value);
    }
    YieldPoint();
}
