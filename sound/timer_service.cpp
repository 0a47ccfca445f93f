// SPDX-License-Identifier: GPL-2.0-or-later
// The music's timer service: interrupt 8 at the song's tick rate, the sequencer called when
// the ticks it asked for have passed, and the previous handler still called about 18.2 times
// a second through a 16-bit accumulator of the divisors.
#include "sound/timer_service.h"

#include "pc/cpu.h"
#include "pc/ports.h"
#include "runtime/dos_bios.h"

namespace {

constexpr uint16_t kPitCommandPort = 0x43;
constexpr uint16_t kPitChannel0Port = 0x40;
// Channel 0, low byte then high byte, mode 3 (square wave), binary counting.
constexpr uint8_t kPitChannel0SquareWave = 0x36;

struct TimerServiceState {
    uint16_t divisor;
    uint16_t chainAlways;
    uint16_t accumulator;
    InterruptHandler previous;
    uint16_t countdown;
    uint8_t busy;
    TimerClient client;
};

constexpr TimerServiceState kTimerAtLoad = {0, 1, 0, nullptr, 0, 0, nullptr};
TimerServiceState Timer = kTimerAtLoad;

void ProgramPit(uint16_t divisor) {
    PortOut(kPitCommandPort, kPitChannel0SquareWave);
    PortOut(kPitChannel0Port, uint8_t(divisor & 0xFF));
    PortOut(kPitChannel0Port, uint8_t(divisor >> 8));
}

}  // namespace

void TimerServiceInstall(TimerClient client) {
    ProgramPit(0);
    Timer.client = client;
    Timer.chainAlways = 1;
    Timer.divisor = 0;
    Timer.accumulator = 0;
    Timer.busy = 0;
    Timer.previous = GetVector(kTimerVector);
    SetVector(kTimerVector, TimerServiceIsr);
}

void TimerServiceRemove() {
    ProgramPit(0);
    SetVector(kTimerVector, Timer.previous);
}

void TimerSetRate(uint16_t divisor) {
    const bool enabled = SaveAndDisableInterrupts();
    Timer.divisor = divisor;
    Timer.chainAlways = divisor == 0 ? 1 : 0;
    ProgramPit(divisor);
    RestoreInterrupts(enabled);
}

void TimerSetCountdown(uint16_t n) {
    const bool enabled = SaveAndDisableInterrupts();
    Timer.countdown = n;
    RestoreInterrupts(enabled);
}

void TimerServiceIsr() {
    uint32_t sum = uint32_t(Timer.accumulator) + Timer.divisor;
    Timer.accumulator = uint16_t(sum);
    if ((Timer.chainAlways != 0 || sum > 0xFFFF) && Timer.previous != nullptr) {
        Timer.previous();
    } else {
        EndOfInterrupt();
    }
    --Timer.countdown;
    if (Timer.countdown != 0 || Timer.busy != 0) return;
    for (;;) {
        // The sequencer runs with interrupts enabled; the interrupts that arrive meanwhile
        // only count the countdown down and are its lateness.
        Timer.busy = 1;
        EnableInterrupts();
        uint16_t ticks = Timer.client();
        DisableInterrupts();
        Timer.busy = 0;
        uint16_t late = uint16_t(-Timer.countdown);
        if (late < ticks) {
            Timer.countdown = uint16_t(Timer.countdown + ticks);
            return;
        }
        Timer.countdown = 0;
    }
}

void ResetTimerService() {
    Timer = kTimerAtLoad;
}
