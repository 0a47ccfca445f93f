// SPDX-License-Identifier: GPL-2.0-or-later
// Channel 0 of the 8253/8254 programmable interval timer: raises IRQ 0 once every `divisor`
// input clocks (a count of 0 stands for 65,536). Writing the mode word (43h) stops the
// channel until its new count is complete; the count then starts at once, as on the chip.
// A count written again without a mode word takes effect at the end of the current period,
// keeping the phase.
#include "pc/private/devices.h"

namespace {

constexpr uint8_t kChannelMask = 0xC0;
constexpr uint8_t kChannel0 = 0x00;
constexpr uint8_t kAccessMask = 0x30;
constexpr uint8_t kAccessLatch = 0x00;
constexpr uint8_t kAccessLow = 0x10;
constexpr uint8_t kAccessHigh = 0x20;
constexpr uint8_t kAccessLowHigh = 0x30;
constexpr uint32_t kFullCount = 0x10000;

uint8_t g_access = kAccessLowHigh;
bool g_write_high_next = false;  // low/high access: the next data write is the high byte
bool g_read_high_next = false;
uint8_t g_count_low = 0;
uint32_t g_period = kFullCount;
uint32_t g_next_period = kFullCount;  // applies at the next reload
MachineTime g_next_irq = kNever;      // kNever while the channel waits for its count
bool g_latched = false;
uint16_t g_latch = 0;

uint16_t CurrentCount() {
    if (g_next_irq == kNever) {
        return 0;
    }
    MachineTime now = Now();
    MachineTime left = g_next_irq > now ? g_next_irq - now : 0;
    return static_cast<uint16_t>(left);
}

void LoadCount(uint32_t count) {
    uint32_t period = count == 0 ? kFullCount : count;
    g_next_period = period;
    if (g_next_irq == kNever) {
        g_period = period;
        g_next_irq = Now() + period;
    }
}

void WriteControl(uint8_t value) {
    if ((value & kChannelMask) != kChannel0) {
        return;
    }
    if ((value & kAccessMask) == kAccessLatch) {
        g_latch = CurrentCount();
        g_latched = true;
        g_read_high_next = false;
        return;
    }
    g_access = value & kAccessMask;
    g_write_high_next = false;
    g_read_high_next = false;
    g_next_irq = kNever;
}

void WriteCounter(uint8_t value) {
    switch (g_access) {
        case kAccessLow:
            LoadCount(value);
            break;
        case kAccessHigh:
            LoadCount(uint32_t{value} << 8);
            break;
        default:
            if (g_write_high_next) {
                LoadCount(g_count_low | (uint32_t{value} << 8));
            } else {
                g_count_low = value;
            }
            g_write_high_next = !g_write_high_next;
            break;
    }
}

uint8_t ReadCounter() {
    uint16_t count = g_latched ? g_latch : CurrentCount();
    uint8_t byte;
    if (g_access == kAccessHigh || (g_access == kAccessLowHigh && g_read_high_next)) {
        byte = static_cast<uint8_t>(count >> 8);
    } else {
        byte = static_cast<uint8_t>(count);
    }
    bool second_half = g_access != kAccessLowHigh || g_read_high_next;
    if (g_access == kAccessLowHigh) {
        g_read_high_next = !g_read_high_next;
    }
    if (second_half) {
        g_latched = false;
    }
    return byte;
}

uint8_t ReadPort(uint16_t port) {
    return port == 0x40 ? ReadCounter() : 0xFF;
}

void WritePort(uint16_t port, uint8_t value) {
    DeviceEventsChanged();
    if (port == 0x40) {
        WriteCounter(value);
    } else if (port == 0x43) {
        WriteControl(value);
    }
}

// The BIOS's set-up: mode 3, count 0 (18.2 interrupts a second) from power-on.
void Reset() {
    g_access = kAccessLowHigh;
    g_write_high_next = false;
    g_read_high_next = false;
    g_latched = false;
    g_period = kFullCount;
    g_next_period = kFullCount;
    g_next_irq = Now() + kFullCount;
    MapPorts(0x40, 0x43, ReadPort, WritePort);
}

void Advance(MachineTime now) {
    if (now < g_next_irq) {
        return;
    }
    RaiseIrq(0);
    g_period = g_next_period;
    g_next_irq += g_period;
    if (g_next_irq <= now) {
        // Periods that passed while the request was still pending merge into it.
        g_next_irq += (now - g_next_irq) / g_period * g_period + g_period;
    }
}

MachineTime NextEvent() {
    return g_next_irq;
}

}  // namespace

extern const Device PitDevice = {"pit", Reset, Advance, NextEvent};
