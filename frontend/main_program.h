// SPDX-License-Identifier: GPL-2.0-or-later
// The program's main function: what runs on the virtual PC from start to exit.
#pragma once

// The environment variable of the program's start-up switches, words separated by spaces:
// NOMUSIC starts it with the music switched off (the sound key turns it on).
constexpr char kStartOptionsVariable[] = "KWADOX2";
constexpr char kNoMusicWord[] = "NOMUSIC";

// Brings up the machine's devices and hooks in a fixed order, shows the title and runs the
// menu until the player quits, then undoes everything in reverse and prints the exit report.
// Returns the program's exit status: 1 without a VGA card, else 0.
int KwadoxMain();

// The whole program image as a fresh load of the program has it: every module's state back
// to its start. On a PC every run starts from the image; runs that share one process (tests,
// the fuzz targets) call this between them. Blocks of the last run's heap are dropped, not
// freed: the heap goes with the machine.
void ResetProgramImage();

// The mouse as the menu uses it: the driver reset, left and right presses watched, the pointer
// kept over the menu's left panel. Nothing when there is no mouse.
void StartMenuMouse();
