// SPDX-License-Identifier: GPL-2.0-or-later
// The scheduler keeps the devices' next events from one yield point to the next: an event
// that a port access, host input or an interrupt handler moves still runs at its own time,
// whether the CPU sleeps or polls a port, and a new run starts from its own devices.
#include "pc/cpu.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/host_api/machine.h"
#include "pc/ports.h"
#include "runtime/dos_bios.h"
#include "tests/support/test_machine.h"

namespace {

constexpr uint16_t kUnmappedPort = 0x80;
constexpr MachineTime kKeyboardByteTime = MillisecondsToMachineTime(1);
// A run whose event never comes ends here instead of polling on for minutes.
constexpr uint32_t kStopAfterMs = 2000;

std::vector<MachineTime> g_irq_times;
std::vector<uint8_t> g_codes;
MachineTime g_set_at;
bool g_polls;

void SetTimer(uint32_t divisor) {
    PortOut(0x43, 0x34);
    PortOut(0x40, static_cast<uint8_t>(divisor));
    PortOut(0x40, static_cast<uint8_t>(divisor >> 8));
    g_set_at = Now();
}

void RecordTimer() {
    g_irq_times.push_back(Now());
    EndOfInterrupt();
}

// Waits for `count` interrupts in all: asleep, or polling an unmapped port (each read is a
// yield point 1 us later).
void AwaitInterrupts(size_t count) {
    while (g_irq_times.size() < count) {
        if (g_polls) {
            PortIn(kUnmappedPort);
        } else {
            WaitForInterrupt();
        }
    }
}

// When polling, the interrupt comes at the first yield point at or after its time.
void ExpectAt(MachineTime irq, MachineTime due) {
    if (g_polls) {
        EXPECT_GE(irq, due);
        EXPECT_LE(irq, due + 1);
    } else {
        EXPECT_EQ(irq, due);
    }
}

class Scheduler : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        g_polls = GetParam();
        g_irq_times.clear();
        g_codes.clear();
    }
};

// The far event of the first count is the one the scheduler holds when the count changes.
int ShortensTheTimersCount() {
    SetVector(8, RecordTimer);
    SetTimer(60000);
    for (int i = 0; i < 50; ++i) PortIn(kUnmappedPort);
    SetTimer(1000);
    AwaitInterrupts(1);
    return 0;
}

TEST_P(Scheduler, AnEventAPortWriteBringsForwardRunsAtItsNewTime) {
    ASSERT_EQ(RunTestProgram(ShortensTheTimersCount, {}, kStopAfterMs), 0);
    ASSERT_FALSE(g_irq_times.empty());
    ExpectAt(g_irq_times[0], g_set_at + 1000);
}

void ReprogramOnFirstTick() {
    g_irq_times.push_back(Now());
    EndOfInterrupt();
    if (g_irq_times.size() == 1) SetTimer(500);
}

int HandlerReprogramsTheTimer() {
    SetVector(8, ReprogramOnFirstTick);
    AwaitInterrupts(3);
    return 0;
}

TEST_P(Scheduler, AnEventAHandlerSetsRunsAtItsTime) {
    ASSERT_EQ(RunTestProgram(HandlerReprogramsTheTimer, {}, kStopAfterMs), 0);
    ASSERT_EQ(g_irq_times.size(), 3u);
    ExpectAt(g_irq_times[0], 65536);
    ExpectAt(g_irq_times[1], g_set_at + 500);
    ExpectAt(g_irq_times[2], g_set_at + 1000);
}

// Reading port 60h is what lets the keyboard send its next byte, 1 ms later: a port read,
// not a write, inside the handler.
std::vector<MachineTime> g_read_at;

void ReadScanCode() {
    g_irq_times.push_back(Now());
    g_codes.push_back(PortIn(0x60));
    g_read_at.push_back(Now());
    EndOfInterrupt();
}

// The key comes while the program sleeps (the headless host gives input at waits only); the
// second byte is waited for either way.
int TakesTwoBytes() {
    SetVector(9, ReadScanCode);
    while (g_irq_times.empty()) WaitForInterrupt();
    AwaitInterrupts(2);
    return 0;
}

TEST_P(Scheduler, HostInputAndThePortReadsOfAHandlerBringTheNextBytes) {
    g_read_at.clear();
    ASSERT_EQ(RunTestProgram(TakesTwoBytes, {KeyDown(10, "Right")}, kStopAfterMs), 0);
    ASSERT_EQ(g_codes, (std::vector<uint8_t>{0xE0, 0x4D}));
    ASSERT_EQ(g_irq_times.size(), 2u);
    EXPECT_EQ(g_irq_times[0], MillisecondsToMachineTime(10));
    ExpectAt(g_irq_times[1], g_read_at[0] + kKeyboardByteTime);
}

INSTANTIATE_TEST_SUITE_P(SleepingOrPolling, Scheduler, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "Polling" : "Sleeping";
                         });

// A run that ends with the timer's next event far ahead leaves nothing behind: the next run
// starts at machine time 0 and its first tick comes at 65,536 clocks.
int RunsForTenSeconds() {
    SetVector(8, RecordTimer);
    while (Now() < 10 * kPitClock) WaitForInterrupt();
    return 0;
}

int FirstTick() {
    SetVector(8, RecordTimer);
    g_polls = false;
    AwaitInterrupts(1);
    return 0;
}

TEST(SchedulerBetweenRuns, ANewRunFindsItsOwnFirstEvent) {
    g_irq_times.clear();
    ASSERT_EQ(RunTestProgram(RunsForTenSeconds), 0);
    g_irq_times.clear();
    ASSERT_EQ(RunTestProgram(FirstTick, {}, kStopAfterMs), 0);
    ASSERT_EQ(g_irq_times.size(), 1u);
    EXPECT_EQ(g_irq_times[0], MachineTime{65536});
}

}  // namespace
