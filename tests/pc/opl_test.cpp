// SPDX-License-Identifier: GPL-2.0-or-later
// The FM chip's status port and timers at the port level, as a driver's detection sees them.
#include <gtest/gtest.h>

#include "pc/cpu.h"
#include "pc/ports.h"
#include "tests/pc/port_helpers.h"
#include "tests/support/test_machine.h"

namespace {

// The usual detection: timers masked and flags reset, timer 1 started at FFh, then status
// after 200 reads. Returns (first status << 8) | second status.
int Detect() {
    FmWrite(0x04, 0x60);
    FmWrite(0x04, 0x80);
    uint8_t status1 = PortIn(0x388);
    FmWrite(0x02, 0xFF);
    FmWrite(0x04, 0x21);
    for (int i = 0; i < 200; ++i) PortIn(0x388);
    uint8_t status2 = PortIn(0x388);
    FmWrite(0x04, 0x60);
    FmWrite(0x04, 0x80);
    return (status1 & 0xE0) << 8 | (status2 & 0xE0);
}

TEST(OplTest, DetectionFindsTheChip) {
    EXPECT_EQ(RunTestProgram(Detect), 0x00C0);
}

TEST(OplTest, TimerFlagsFollowPresetMaskAndReset) {
    int status = RunTestProgram([] {
        int bits = 0;
        // Timer 1 at preset 0xF0: 16 steps of 80 us.
        FmWrite(0x04, 0x80);
        FmWrite(0x02, 0xF0);
        FmWrite(0x04, 0x01);
        WaitMilliseconds(1);
        bits |= (PortIn(0x388) & 0xE0) == 0 ? 1 : 0;  // 1.04 ms: not yet
        WaitMilliseconds(1);
        bits |= (PortIn(0x388) & 0xE0) == 0xC0 ? 2 : 0;
        FmWrite(0x04, 0x80);
        bits |= (PortIn(0x388) & 0xE0) == 0 ? 4 : 0;
        WaitMilliseconds(2);  // still running: it overflows again
        bits |= (PortIn(0x388) & 0xE0) == 0xC0 ? 8 : 0;
        // Timer 2 at preset 0xFE: 640 us; masked it sets no flag.
        FmWrite(0x04, 0x60);
        FmWrite(0x04, 0x80);
        FmWrite(0x03, 0xFE);
        FmWrite(0x04, 0x22);
        WaitMilliseconds(2);
        bits |= (PortIn(0x388) & 0xE0) == 0 ? 16 : 0;
        FmWrite(0x04, 0x42);
        WaitMilliseconds(2);
        bits |= (PortIn(0x388) & 0xE0) == 0xA0 ? 32 : 0;
        return bits;
    });
    EXPECT_EQ(status, 63);
}

TEST(OplTest, WaitingWakesAtTheTimerFlag) {
    int status = RunTestProgram([] {
        FmWrite(0x04, 0x80);
        FmWrite(0x02, 0x00);  // 256 x 80 us = 20.48 ms
        FmWrite(0x04, 0x01);
        MachineTime started = Now();
        while (!(PortIn(0x388) & 0x40)) WaitForInterrupt();
        return static_cast<int>(MachineTimeToMicroseconds(Now() - started));
    });
    EXPECT_GE(status, 20480 - 50);
    EXPECT_LE(status, 20480 + 50);
}

}  // namespace
