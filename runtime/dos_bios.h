// SPDX-License-Identifier: GPL-2.0-or-later
// The DOS, BIOS and interrupt-controller services the game leans on.
#pragma once

#include <cstdint>

#include "pc/cpu.h"

InterruptHandler GetVector(uint8_t vector);
void SetVector(uint8_t vector, InterruptHandler handler);
void EndOfInterrupt();  // 20h to port 20h

// The low 16 bits of the BIOS tick count (0040:006C), read afresh at every use.
uint16_t TickCount();
// The elapsed ticks between two readings: |(int16_t)(now - then)|.
uint16_t TicksBetween(uint16_t then, uint16_t now);

bool KeyWaiting();
uint8_t ReadKey();
// The next key whole, as the BIOS keeps it: (scan code << 8) | character, the character 0 for
// a key without one; waits when no key is there. For keys known by their place, whatever
// the keyboard's layout types with them. Not for the second half of a key ReadKey began.
uint16_t ReadKeyWithScanCode();
// Tells the BIOS which shift keys are down (kShiftCtrl, kShiftAlt, kShiftLeft, kShiftRight of
// pc/bios.h), after a handler of the program's own has kept the keys from it.
void SetShiftKeysDown(uint8_t keys);
void DelayMs(uint16_t milliseconds);

// A block of n bytes from the far heap, or null: the heap is the conventional memory from
// segment 1000h to the 640 KB line (576 KB), and no larger than the machine's heap limit.
uint8_t* FarAlloc(uint32_t bytes);
void FarFree(uint8_t* block);
