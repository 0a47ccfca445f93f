// SPDX-License-Identifier: GPL-2.0-or-later
// The music's timer service with a scripted client in place of the sequencer: when the
// client is called, how its lateness is carried, and how often the interrupt is handed on.
#include "sound/timer_service.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/cpu.h"
#include "pc/host_api/machine.h"
#include "runtime/dos_bios.h"
#include "tests/support/test_machine.h"

namespace {

// The handler in place before the service: counts the interrupts handed on to it.
uint32_t g_handed_on;

void PreviousHandler() {
    ++g_handed_on;
    EndOfInterrupt();
}

// One call of the client: how many timer interrupts arrive while it runs, and its answer.
struct ClientCall {
    int interrupts_during;
    uint16_t ticks;
};

std::vector<ClientCall> g_script;
std::vector<uint32_t> g_called_at;  // g_handed_on at each call
uint16_t (*g_client)();

uint16_t ScriptedClient() {
    size_t call = g_called_at.size();
    g_called_at.push_back(g_handed_on);
    if (call >= g_script.size()) return 60000;
    for (int i = 0; i < g_script[call].interrupts_during; ++i) {
        uint32_t target = g_handed_on + 1;
        while (g_handed_on < target) WaitForInterrupt();
    }
    return g_script[call].ticks;
}

// Installs the service over the counting handler, runs `calls` client calls, removes it.
void RunService(size_t calls) {
    size_t wanted;
    wanted = calls;
    g_called_at.clear();
    g_handed_on = 0;
    RunTestProgram([&] {
        SetVector(8, PreviousHandler);
        TimerServiceInstall(g_client);
        TimerSetCountdown(1);
        while (g_called_at.size() < wanted) WaitForInterrupt();
        TimerServiceRemove();
        EXPECT_EQ(GetVector(8), PreviousHandler);
        return 0;
    });
}

TEST(TimerService, LatenessIsTakenOffTheNextCountdown) {
    g_client = ScriptedClient;
    // At divisor 0 every interrupt is handed on, so g_handed_on counts them all.
    g_script = {{3, 10}, {0, 5}, {3, 2}, {0, 4}, {0, 0}, {0, 1}, {0, 1}};
    RunService(8);
    ASSERT_EQ(g_called_at.size(), 8u);
    uint32_t first = g_called_at[0];
    std::vector<uint32_t> after;
    for (uint32_t at : g_called_at) after.push_back(at - first);
    // 3 interrupts during a call that asks for 10: 7 more. One that asks for 2 while 3 came
    // is called again at once, as is one that asks for 0.
    EXPECT_EQ(after, (std::vector<uint32_t>{0, 10, 15, 18, 22, 22, 23, 24}));
}

uint16_t SwitchingClient() {
    g_called_at.push_back(g_handed_on);
    if (g_called_at.size() == 10) TimerSetRate(1421);
    return 1;
}

TEST(TimerService, TheAccumulatorSpreadsTheHandingOnEvenly) {
    g_client = SwitchingClient;
    // 10 interrupts at divisor 0, then 65,536 at divisor 1421.
    RunService(10 + 65536);
    ASSERT_EQ(g_called_at.size(), 10u + 65536u);
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(g_called_at[i], i + 1) << i;
    std::vector<uint32_t> first_chains;
    for (uint32_t i = 10; i < g_called_at.size() && first_chains.size() < 2; ++i) {
        if (g_called_at[i] != g_called_at[i - 1]) first_chains.push_back(i - 9);
    }
    // Divisor 0 left the accumulator at 0: the first hand-on comes with the 47th interrupt
    // at 1421 (47 x 1421 passes 65,536), the second with the 93rd.
    EXPECT_EQ(first_chains, (std::vector<uint32_t>{47, 93}));
    EXPECT_EQ(g_called_at.back() - g_called_at[9], 1421u);
}

uint16_t CountingClient() {
    g_called_at.push_back(g_handed_on);
    return 1;
}

TEST(TimerService, RemovingPutsTheTimerBackAtEighteenPointTwo) {
    g_client = CountingClient;
    uint32_t handed_on_in_a_second;
    RunTestProgram([&] {
        g_handed_on = 0;
        SetVector(8, PreviousHandler);
        TimerServiceInstall(g_client);
        TimerSetRate(100);
        TimerSetCountdown(1);
        DelayMs(100);
        TimerServiceRemove();
        g_handed_on = 0;
        MachineTime start = Now();
        while (Now() - start < kPitClock) WaitForInterrupt();
        handed_on_in_a_second = g_handed_on;
        return 0;
    });
    EXPECT_GT(g_called_at.size(), 1000u);
    EXPECT_NEAR(handed_on_in_a_second, 18, 1);
}

}  // namespace
