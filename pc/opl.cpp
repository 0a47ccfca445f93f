// SPDX-License-Identifier: GPL-2.0-or-later
// The FM chip's bus side: the address latch, the data port whose writes go to the mixer with
// their machine time, and what the synthesis emulator lacks, the status port with the two
// timers (timer 1 counts in 80 us steps, timer 2 in 320 us steps) run on machine time.
#include "pc/private/devices.h"
#include "pc/private/mixer.h"

namespace {

constexpr uint16_t kAddressPort = 0x388;
constexpr uint16_t kDataPort = 0x389;

constexpr uint8_t kTimer1Preset = 0x02;
constexpr uint8_t kTimer2Preset = 0x03;
constexpr uint8_t kTimerControl = 0x04;

constexpr uint8_t kControlResetFlags = 0x80;
constexpr uint8_t kStatusInterrupt = 0x80;
// The low bits an OPL2 returns in its status byte.
constexpr uint8_t kStatusChipId = 0x06;

struct Timer {
    uint32_t unit_us;
    uint8_t mask_bit;    // in the control register
    uint8_t start_bit;   // in the control register
    uint8_t status_bit;  // flag in the status register
    uint8_t preset;
    bool running;
    bool masked;
    bool flag;
    MachineTime started;
    uint32_t period_us;
    MachineTime settled;  // overflows up to here have been looked at
};

Timer g_timers[2];
uint8_t g_address_latch = 0;

uint64_t OverflowsBy(const Timer& t, MachineTime time) {
    if (time <= t.started) return 0;
    return MachineTimeToMicroseconds(time - t.started) / t.period_us;
}

bool Counting(const Timer& t) {
    return t.running && !t.masked && !t.flag;
}

// Latches the flag of a timer that overflowed since it was last looked at.
void Settle(Timer& t, MachineTime now) {
    if (Counting(t) && OverflowsBy(t, now) > OverflowsBy(t, t.settled)) {
        t.flag = true;
        DeviceEventsChanged();
    }
    t.settled = now;
}

void SettleAll(MachineTime now) {
    for (Timer& t : g_timers) Settle(t, now);
}

MachineTime NextOverflow(const Timer& t) {
    if (!Counting(t)) return kNever;
    uint64_t us = (OverflowsBy(t, t.settled) + 1) * t.period_us;
    return t.started + (us * kPitClock + 999999) / 1000000;
}

void WriteControl(uint8_t value) {
    DeviceEventsChanged();
    MachineTime now = Now();
    SettleAll(now);
    if (value & kControlResetFlags) {
        for (Timer& t : g_timers) t.flag = false;
        return;
    }
    for (Timer& t : g_timers) {
        t.masked = value & t.mask_bit;
        bool start = value & t.start_bit;
        if (start && !t.running) {
            t.started = now;
            t.settled = now;
            t.period_us = (256 - t.preset) * t.unit_us;
        }
        t.running = start;
    }
}

// The status port is what the FM driver polls between its writes: while neither timer counts
// there is nothing to settle (a timer's settled time matters only while it counts, and
// WriteControl settles both before it starts, unmasks or clears one).
uint8_t ReadStatus(uint16_t port) {
    if (port != kAddressPort) return 0xFF;
    if (Counting(g_timers[0]) || Counting(g_timers[1])) SettleAll(Now());
    uint8_t status = kStatusChipId;
    for (const Timer& t : g_timers) {
        if (t.flag) status |= t.status_bit | kStatusInterrupt;
    }
    return status;
}

void WritePort(uint16_t port, uint8_t value) {
    if (port == kAddressPort) {
        g_address_latch = value;
        return;
    }
    if (g_address_latch == kTimer1Preset) g_timers[0].preset = value;
    if (g_address_latch == kTimer2Preset) g_timers[1].preset = value;
    if (g_address_latch == kTimerControl) WriteControl(value);
    PostFmWrite(Now(), g_address_latch, value);
}

void Reset() {
    g_timers[0] = Timer{80, 0x40, 0x01, 0x40, 0, false, false, false, 0, 256 * 80, 0};
    g_timers[1] = Timer{320, 0x20, 0x02, 0x20, 0, false, false, false, 0, 256 * 320, 0};
    g_address_latch = 0;
    MapPorts(kAddressPort, kDataPort, ReadStatus, WritePort);
}

MachineTime NextEvent() {
    MachineTime a = NextOverflow(g_timers[0]);
    MachineTime b = NextOverflow(g_timers[1]);
    return a < b ? a : b;
}

}  // namespace

extern const Device OplDevice = {"opl", Reset, SettleAll, NextEvent};
