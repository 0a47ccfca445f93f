// Runs a program of the virtual PC in an SDL window: the program on its own CPU thread, the
// window, input and rendering on the calling (main) thread, sound on SDL's audio thread.
#pragma once

#include "hosts/sdl/window_settings.h"

// Returns the program's exit status. Without a display the program runs with no VGA card
// (it reports that and ends). Closing the window asks the program to end through its normal
// shutdown; a program that has not ended 10 seconds later is abandoned (status 1).
// The window opens as `window` says; when it was shown, `*shown` (if given) receives its
// state at the end (WindowSettings to remember).
int RunSdlProgram(int (*program)(), const WindowSettings& window = {},
                  WindowSettings* shown = nullptr);

// A replay in the window: the program runs on its recorded input alone, and the window's keys
// set the pace instead: Space pauses and resumes, 1, 2, 4 and 8 set the speed, and while
// paused the period key steps one BIOS tick (about 55 ms). When the program ends the window
// keeps its last picture until it is closed (or Esc is pressed). The sound plays at speed 1
// as the game played it and is muted while faster, paused or ended; the key left of 1
// switches it off and on (`sound_on`: how it starts).
int RunSdlReplay(int (*program)(), const WindowSettings& window = {}, bool sound_on = true);
