// SPDX-License-Identifier: GPL-2.0-or-later
// The program's start-up steps (KwadoxMain, frontend/main_program.cpp) that test programs
// take before what they test, each written once and as the program takes it. A test calls
// those it needs, in this order.
#pragma once

// The graphics mode and the built-in font in GlobalFont.
void StartScreen();
// The FM chip found and reset at its port, the sequencer's timer installed and the song set
// to loop; MusicStart then plays it.
void StartMusic();
// What a game needs beyond the screen: the background kept under a splat picture, the
// animation tick on the timer interrupt and the held-key filter on the keyboard's.
void StartGameHooks();
// Undoes StartGameHooks, as the program does at its end.
void StopGameHooks();
