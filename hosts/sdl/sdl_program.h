// SPDX-License-Identifier: GPL-2.0-or-later
// Runs a program of the virtual PC in an SDL window: the program on its own CPU thread, the
// window, input and rendering on the calling (main) thread, sound on SDL's audio thread.
#pragma once

#include <string>

#include "hosts/sdl/input_bindings.h"
#include "hosts/sdl/window_settings.h"

// The player's choices for the window beyond its size: their keys and buttons, and where
// the screenshot key saves the picture and how much larger.
struct WindowComforts {
    InputBindings bindings = DefaultBindings();
    std::string bindings_path;  // where the bindings screen saves them; empty: nowhere
    std::string screenshot_folder;
    int screenshot_scale = 1;
};

// Returns the program's exit status. Without a display the program does not run: standard
// error says which display was tried, and the status is 1. Closing the window asks the
// program to end through its normal shutdown; a program that has not ended 10 seconds later
// is abandoned (status 1). The window opens as `window` says; when it was shown, `*shown` (if
// given) receives its state at the end (WindowSettings to remember). With a `viewer` the
// program is a replay's (replay_viewer.h): the viewer takes the keys, and the window stays
// after the program ended. The window's own keys (comforts.bindings: full screen, screenshot,
// volume) work in either.
struct ReplayViewer;
int RunSdlProgram(int (*program)(), const WindowSettings& window = {},
                  WindowSettings* shown = nullptr, ReplayViewer* viewer = nullptr,
                  const WindowComforts& comforts = {});

// Shows a note for the player in the window's title, from any thread (a league's answer).
void PostTitleNote(const std::string& note);
