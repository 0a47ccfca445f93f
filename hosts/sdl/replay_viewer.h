// SPDX-License-Identifier: GPL-2.0-or-later
// The replay viewer: a replay in the window (RunSdlProgram with a viewer), its program running
// on its recorded input alone while the window's keys set the pace. When the program ends the
// window keeps its last picture until it is closed (or Esc is pressed). The sound plays at
// speed 1 as the game played it and is muted while faster, paused or ended (`sound_on`: how
// it starts).
#pragma once

#include <SDL.h>

#include <string>

// The viewer's state, kept by the window's event loop while a replay plays.
struct ReplayViewer {
    int speed = 1;
    bool paused = false;
    bool sound_on = true;
};

// Space pauses and resumes, 1, 2, 4 and 8 set the speed, and while paused the period key
// steps one BIOS tick (about 55 ms); the key left of 1 switches the sound off and on. False
// when the key closes the viewer (Esc).
bool HandleReplayKey(const SDL_KeyboardEvent& key, ReplayViewer* viewer);

// The window title's note for the viewer: "replay at speed 2", "replay paused (speed 1)".
std::string ReplayTitleNote(const ReplayViewer& viewer);

// A replay is heard only at its own speed: faster, its sound would come in bursts of skipped
// time (or, rendered at speed, pitched up out of recognition), and paused or stepping it
// would hold its last notes. (When the program has ended, the window mutes it.)
void UpdateReplaySound(const ReplayViewer& viewer);
