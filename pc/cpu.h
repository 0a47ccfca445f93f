// SPDX-License-Identifier: GPL-2.0-or-later
// The CPU model: the interrupt flag, the interrupt vector table and the yield points at
// which pending interrupts are dispatched.
#pragma once

#include <cstdint>

// An interrupt handler. It runs to its end on the CPU thread, between two steps of the
// main flow; chaining to a saved handler is a plain call.
using InterruptHandler = void (*)();

// cli / sti. While interrupts are disabled nothing is dispatched.
void DisableInterrupts();
void EnableInterrupts();
bool InterruptsEnabled();

// pushf; cli ... popf around a few port writes or shared fields: SaveAndDisableInterrupts
// returns whether interrupts were enabled and disables them; RestoreInterrupts(that value)
// enables them again only if they were.
bool SaveAndDisableInterrupts();
void RestoreInterrupts(bool enabled);

// The PC's hlt: dispatches every interrupt that is due; when none is, sleeps until the
// next interrupt, the next change of a polled device state (a retrace edge, the end of a
// DMA transfer, an FM timer flag) or host input. Every busy-wait loop calls it once per
// pass. Returns with interrupts in the state they had on entry.
void WaitForInterrupt();

// The timer's interrupt vector (line 0 of the first interrupt controller, IRQ 0).
constexpr uint8_t kTimerVector = 0x08;

// The raw interrupt vector table (0..255). DOS's get/set vector services sit on top.
InterruptHandler ReadVectorTable(uint8_t vector);
void WriteVectorTable(uint8_t vector, InterruptHandler handler);
