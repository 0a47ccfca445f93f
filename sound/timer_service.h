// SPDX-License-Identifier: GPL-2.0-or-later
// The music's timer service on interrupt 8, keeping the 18.2 Hz chain for everyone else.
#pragma once

#include <cstdint>

// The client is called when the ticks it last asked for have passed; it answers how many
// ticks to wait for the next call.
using TimerClient = uint16_t (*)();

void TimerServiceInstall(TimerClient client);
void TimerServiceRemove();
void TimerSetRate(uint16_t divisor);
void TimerSetCountdown(uint16_t n);
void TimerServiceIsr();

// Back to the state a fresh load of the program has (see ResetProgramImage).
void ResetTimerService();
