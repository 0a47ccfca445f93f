// SPDX-License-Identifier: GPL-2.0-or-later
// bench_sdl_idle: the SDL program's processor time while the program on the machine only
// waits. Each phase polls the BIOS keyboard with WaitForInterrupt once per pass, as the
// game's menu does, first with the BIOS timer (18.2 interrupts a second), then with the
// timer reprogrammed to 840 a second as the game's music does, and prints the processor
// time of the whole process (every thread: CPU, main and audio) against the wall clock.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "hosts/sdl/sdl_program.h"
#include "pc/bios.h"
#include "pc/ports.h"
#include "runtime/dos_bios.h"

namespace {

constexpr int kPhaseSeconds = 10;
constexpr uint16_t kMusicDivisor = 1420;  // 1,193,182 / 1420 = 840 Hz
constexpr uint32_t kMusicRate = 840;
constexpr uint8_t kGraphicsMode = 0x13;
constexpr uint8_t kTextMode = 0x03;

volatile uint32_t g_fast_ticks = 0;
InterruptHandler g_bios_timer = nullptr;

double ProcessorSeconds() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double WallSeconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

void SetTimerDivisor(uint16_t divisor) {
    PortOut(0x43, 0x36);
    PortOut(0x40, static_cast<uint8_t>(divisor & 0xFF));
    PortOut(0x40, static_cast<uint8_t>(divisor >> 8));
}

// The fast timer's handler: hands every 46th interrupt on to the BIOS (about 18.2 a second).
void FastTimer() {
    const uint32_t ticks = g_fast_ticks + 1;
    g_fast_ticks = ticks;
    if (ticks % 46 == 0) {
        g_bios_timer();
    } else {
        EndOfInterrupt();
    }
}

void DrainKeys() {
    while (BiosKeyAvailable()) BiosReadKey();
}

void Report(const char* phase, double cpu, double wall) {
    std::printf("%-28s %5.2f %% of one core (%.3f s processor time in %.2f s)\n", phase,
                100.0 * cpu / wall, cpu, wall);
    std::fflush(stdout);
}

void BiosTimerPhase() {
    const double cpu = ProcessorSeconds();
    const double wall = WallSeconds();
    const uint16_t start = TickCount();
    while (TicksBetween(start, TickCount()) < kPhaseSeconds * 182 / 10) {
        DrainKeys();
        WaitForInterrupt();
    }
    Report("waiting, timer at 18.2 Hz:", ProcessorSeconds() - cpu, WallSeconds() - wall);
}

void MusicTimerPhase() {
    g_bios_timer = GetVector(8);
    SetVector(8, FastTimer);
    SetTimerDivisor(kMusicDivisor);
    const double cpu = ProcessorSeconds();
    const double wall = WallSeconds();
    g_fast_ticks = 0;
    while (g_fast_ticks < kPhaseSeconds * kMusicRate) {
        DrainKeys();
        WaitForInterrupt();
    }
    Report("waiting, timer at 840 Hz:", ProcessorSeconds() - cpu, WallSeconds() - wall);
    SetTimerDivisor(0);
    SetVector(8, g_bios_timer);
}

// Lets the window's first frames (renderer set-up, shader compilation) pass unmeasured.
void WarmUp() {
    const uint16_t start = TickCount();
    while (TicksBetween(start, TickCount()) < 18) WaitForInterrupt();
}

int IdleProgram() {
    VideoSetMode(kGraphicsMode);
    WarmUp();
    BiosTimerPhase();
    MusicTimerPhase();
    VideoSetMode(kTextMode);
    return 0;
}

}  // namespace

int main() {
    return RunSdlProgram(IdleProgram);
}
