// The music's timer service on interrupt 8, keeping the 18.2 Hz chain for everyone else.
#pragma once

#include <cstdint>

void TimerServiceInstall();
void TimerServiceRemove();
void TimerSetRate(uint16_t divisor);
void TimerSetCountdown(uint16_t n);
void TimerServiceIsr();
