// SPDX-License-Identifier: GPL-2.0-or-later
// The animation tick: the timer interrupt's handler that flickers the candle flame, walks
// the Task-mode panel walker, steps every lemming and redraws the falling piece over them,
// on every second timer tick. Flag bytes keep it off drawing that is half done.
#pragma once

#include <cstdint>

#include "pc/cpu.h"

// Bit 0 enables all work of the tick (off on the title, the boss screen and at exit).
extern uint8_t AnimationEnabled;
// 0: no walker on the Task-mode panel; 1..8: the walker's next frame.
extern uint8_t PanelWalkerFrame;
// 1 while the tick's work runs; a tick that finds it set only chains.
extern uint8_t TickBusy;
// 0..4: the flame picture shown last.
extern uint8_t FlameFrame;
// The timer handler that was in force before the tick; the main program saves it when it
// installs AnimationTick on vector 8, and every tick ends there.
extern InterruptHandler OldTimerVector;

// Where the flame and the panel walker stand.
constexpr int16_t kFlameX = 236;
constexpr int16_t kFlameY = 159;
constexpr int16_t kPanelWalkerX = 55;
constexpr int16_t kPanelWalkerY = 73;
constexpr uint8_t kFlameFrames = 5;
constexpr uint8_t kPanelWalkerFrames = 8;

// The handler of interrupt 8 (about 18.2 calls a second).
void AnimationTick();
// Puts AnimationTick on the timer vector in front of the handler there (kept in
// OldTimerVector), and back again.
void InstallAnimationTick();
void RemoveAnimationTick();

// Back to the state a fresh load of the program has (see ResetProgramImage).
void ResetAnimationTick();
