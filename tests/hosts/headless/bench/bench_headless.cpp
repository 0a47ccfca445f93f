// SPDX-License-Identifier: GPL-2.0-or-later
// An hour of machine time on the headless machine with the PIT at the music's rate (divisor
// 1421, about 840 interrupts a second): a handler that hands on to the BIOS about 18.2 times
// a second as the music timer does, and a main flow that waits with WaitForInterrupt.
#include <benchmark/benchmark.h>

#include "pc/cpu.h"
#include "pc/host_api/machine.h"
#include "pc/ports.h"
#include "runtime/dos_bios.h"
#include "tests/support/test_machine.h"

namespace {

constexpr uint16_t kMusicDivisor = 1421;
constexpr MachineTime kHour = 3600 * kPitClock;

InterruptHandler g_bios_timer;
uint16_t g_accumulator;
uint64_t g_interrupts;

void MusicRateTimer() {
    ++g_interrupts;
    uint16_t before = g_accumulator;
    g_accumulator = static_cast<uint16_t>(g_accumulator + kMusicDivisor);
    if (g_accumulator < before) {
        g_bios_timer();
    } else {
        EndOfInterrupt();
    }
}

int RunForAnHour() {
    g_bios_timer = GetVector(8);
    SetVector(8, MusicRateTimer);
    PortOut(0x43, 0x36);
    PortOut(0x40, kMusicDivisor & 0xFF);
    PortOut(0x40, kMusicDivisor >> 8);
    while (Now() < kHour) {
        WaitForInterrupt();
    }
    return 0;
}

void HourAt840Hz(benchmark::State& state) {
    for (auto _ : state) {
        g_interrupts = 0;
        g_accumulator = 0;
        RunTestProgram(RunForAnHour, {}, 2 * 3600 * 1000);
    }
    state.counters["interrupts"] = static_cast<double>(g_interrupts);
}

BENCHMARK(HourAt840Hz)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
