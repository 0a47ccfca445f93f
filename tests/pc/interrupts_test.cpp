// SPDX-License-Identifier: GPL-2.0-or-later
// The timer and the interrupt controller at the port level: interrupt counts over machine
// time, dispatch times, blocking by an unacknowledged interrupt, nesting.
#include <gtest/gtest.h>

#include <vector>

#include "pc/cpu.h"
#include "pc/host_api/machine.h"
#include "pc/ports.h"
#include "runtime/dos_bios.h"
#include "tests/support/test_machine.h"

namespace {

// The timer interrupts the handler saw (it is a plain function on the vector table).
int g_count;
std::vector<MachineTime> g_times;

void CountAndAcknowledge() {
    ++g_count;
    g_times.push_back(Now());
    EndOfInterrupt();
}

void SetTimer(uint32_t divisor) {
    PortOut(0x43, 0x36);
    PortOut(0x40, static_cast<uint8_t>(divisor));
    PortOut(0x40, static_cast<uint8_t>(divisor >> 8));
}

void WaitMachineTime(MachineTime duration) {
    MachineTime end = Now() + duration;
    while (Now() < end) {
        WaitForInterrupt();
    }
}

// `*start`: when the timer was set.
int CountTimerForOneSecond(uint32_t divisor, MachineTime* start) {
    SetVector(8, CountAndAcknowledge);
    SetTimer(divisor);
    *start = Now();
    DelayMs(1000);
    return 0;
}

struct DivisorCase {
    uint32_t divisor;  // as written; 0 stands for 65,536
    int expected;      // interrupts in one second
};

class TimerRate : public ::testing::TestWithParam<DivisorCase> {};

TEST_P(TimerRate, OneInterruptEveryDivisorClocks) {
    const uint32_t divisor = GetParam().divisor;
    MachineTime start = 0;
    g_count = 0;
    g_times.clear();
    ASSERT_EQ(RunTestProgram([&] { return CountTimerForOneSecond(divisor, &start); }), 0);
    EXPECT_EQ(g_count, GetParam().expected);
    MachineTime period = divisor == 0 ? 65536 : divisor;
    for (size_t i = 0; i < g_times.size(); ++i) {
        // Each interrupt runs at the moment it fell due, not later.
        ASSERT_EQ(g_times[i], start + (i + 1) * period) << "interrupt " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Divisors, TimerRate,
                         ::testing::Values(DivisorCase{0, 18}, DivisorCase{1421, 839},
                                           DivisorCase{100, 11931}, DivisorCase{65535, 18}));

// A count written again without a mode word starts at the end of the running period; the
// latch command reads the count going down.
// `*start`: when the timer was set; `latched`: the two counts latched after the rewrite.
int RewriteCountKeepsPhase(MachineTime* start, std::vector<uint16_t>& latched) {
    SetVector(8, CountAndAcknowledge);
    SetTimer(10000);
    *start = Now();
    DelayMs(5);  // half of the first 10,000-clock period
    PortOut(0x40, 3000 & 0xFF);
    PortOut(0x40, 3000 >> 8);
    for (int i = 0; i < 2; ++i) {
        PortOut(0x43, 0x00);
        uint8_t low = PortIn(0x40);
        latched.push_back(static_cast<uint16_t>(low | (PortIn(0x40) << 8)));
    }
    DelayMs(20);
    return 0;
}

TEST(Timer, NewCountWithoutModeWordKeepsThePhase) {
    MachineTime start = 0;
    std::vector<uint16_t> latched;
    g_count = 0;
    g_times.clear();
    RunTestProgram([&] { return RewriteCountKeepsPhase(&start, latched); });
    ASSERT_GE(g_times.size(), 3u);
    EXPECT_EQ(g_times[0], start + 10000);
    EXPECT_EQ(g_times[1], start + 13000);
    EXPECT_EQ(g_times[2], start + 16000);
    ASSERT_EQ(latched.size(), 2u);
    EXPECT_NEAR(latched[0], 10000 - 5966, 10);
    EXPECT_LT(latched[1], latched[0]);
}

void CountWithoutAcknowledge() {
    ++g_count;
}

int g_keyboard_count;
void CountKeyboard() {
    ++g_keyboard_count;
    PortIn(0x60);
    EndOfInterrupt();
}

int NeverAcknowledgeTimer() {
    SetVector(8, CountWithoutAcknowledge);
    SetVector(9, CountKeyboard);
    WaitMachineTime(kPitClock);
    int blocked_count = g_count;
    // The main flow acknowledges it: the timer's held request comes first, then the keys.
    SetVector(8, CountAndAcknowledge);
    EndOfInterrupt();
    WaitMachineTime(kPitClock / 10);
    return blocked_count;
}

TEST(InterruptController, UnacknowledgedInterruptBlocksItsLevelAndLowerOnes) {
    g_count = 0;
    g_keyboard_count = 0;
    int blocked = RunTestProgram(NeverAcknowledgeTimer, {KeyDown(300, "a"), KeyUp(330, "a")});
    EXPECT_EQ(blocked, 1);
    // The keyboard's line is lower than the timer's: its make and break bytes wait until the
    // timer is acknowledged, and are not lost.
    EXPECT_EQ(g_keyboard_count, 2);
    EXPECT_EQ(g_count, 1 + 1 + 2);  // the first, the held one, two more in 0.1 s
}

void KeyboardWithoutAcknowledge() {
    ++g_keyboard_count;
    PortIn(0x60);
}

int NeverAcknowledgeKeyboard() {
    SetVector(8, CountAndAcknowledge);
    SetVector(9, KeyboardWithoutAcknowledge);
    SetTimer(0);
    WaitMachineTime(kPitClock);
    return 0;
}

TEST(InterruptController, UnacknowledgedLowerLevelLeavesHigherOnesRunning) {
    g_count = 0;
    g_keyboard_count = 0;
    g_times.clear();
    RunTestProgram(NeverAcknowledgeKeyboard,
                   {KeyDown(100, "a"), KeyUp(130, "a"), KeyDown(200, "b"), KeyUp(230, "b")});
    EXPECT_EQ(g_keyboard_count, 1);
    EXPECT_EQ(g_count, 18);
}

int MaskTimer() {
    SetVector(8, CountAndAcknowledge);
    PortOut(0x21, static_cast<uint8_t>(PortIn(0x21) | 0x01));
    WaitMachineTime(kPitClock / 2);
    int masked_count = g_count;
    PortOut(0x21, static_cast<uint8_t>(PortIn(0x21) & ~0x01));
    WaitMachineTime(kPitClock / 2);
    return masked_count;
}

TEST(InterruptController, MaskedLineIsHeldUntilUnmasked) {
    g_count = 0;
    EXPECT_EQ(RunTestProgram(MaskTimer), 0);
    // The request latched while masked comes at the unmask, then the regular ones follow.
    EXPECT_GE(g_count, 9);
    EXPECT_LE(g_count, 10);
}

int DisabledForHalfASecond() {
    SetVector(8, CountAndAcknowledge);
    DisableInterrupts();
    WaitMachineTime(kPitClock / 2);
    int while_disabled = g_count;
    EnableInterrupts();
    return while_disabled;
}

TEST(Cpu, NothingIsDispatchedWhileInterruptsAreDisabled) {
    g_count = 0;
    EXPECT_EQ(RunTestProgram(DisabledForHalfASecond), 0);
    EXPECT_EQ(g_count, 1);  // the pending request, at the sti
}

// A timer handler that acknowledges, enables interrupts and waits inside for a key: the
// keyboard interrupt is served within it.
uint8_t g_key_seen;
int g_timer_depth;
int g_max_timer_depth;

void KeyboardSetsFlag() {
    if (PortIn(0x60) == 0x1E) {
        g_key_seen = 1;
    }
    EndOfInterrupt();
}

void TimerWaitsForKey() {
    ++g_timer_depth;
    if (g_timer_depth > g_max_timer_depth) {
        g_max_timer_depth = g_timer_depth;
    }
    EndOfInterrupt();
    if (g_timer_depth == 1) {
        EnableInterrupts();
        while (!g_key_seen) {
            WaitForInterrupt();
        }
        DisableInterrupts();
    }
    --g_timer_depth;
}

int NestedHandlers() {
    SetVector(9, KeyboardSetsFlag);
    SetVector(8, TimerWaitsForKey);
    while (!g_key_seen) {
        WaitForInterrupt();
    }
    return 0;
}

TEST(Cpu, HandlerThatEnablesInterruptsIsInterruptedByOthers) {
    g_key_seen = 0;
    g_timer_depth = 0;
    g_max_timer_depth = 0;
    EXPECT_EQ(RunTestProgram(NestedHandlers, {KeyDown(500, "a"), KeyUp(530, "a")}), 0);
    EXPECT_EQ(g_key_seen, 1);
    EXPECT_EQ(g_max_timer_depth, 2);  // timer interrupts nest too
}

int WaitsForever() {
    DisableInterrupts();
    for (;;) {
        WaitForInterrupt();
    }
}

TEST(Cpu, ProgramThatNeverEndsIsStoppedAtTheLimit) {
    EXPECT_EQ(RunTestProgram(WaitsForever, {}, 2000), kStoppedStatus);
}

}  // namespace
