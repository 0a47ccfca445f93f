// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/replay_viewer.h"

#include "hosts/sdl/cpu_thread_host.h"
#include "hosts/sdl/sdl_audio.h"

namespace {

// A BIOS tick: 65,536 clocks of the timer.
constexpr MachineTime kBiosTick = 65536;

}  // namespace

std::string ReplayTitleNote(const ReplayViewer& viewer) {
    const std::string speed = std::to_string(viewer.speed);
    return viewer.paused ? "replay paused (speed " + speed + ")" : "replay at speed " + speed;
}

void UpdateReplaySound(const ReplayViewer& viewer) {
    SetAudioMuted(!viewer.sound_on || viewer.paused || viewer.speed != 1);
}

bool HandleReplayKey(const SDL_KeyboardEvent& key, ReplayViewer* viewer) {
    // Releases and auto-repeats are ignored, so a key held down toggles or steps once; true keeps
    // the viewer open.
    if (key.type != SDL_KEYDOWN || key.repeat) return true;
    // The game's sound key, found by its place on the keyboard as the game finds it.
    if (key.keysym.scancode == SDL_SCANCODE_GRAVE) {
        viewer->sound_on = !viewer->sound_on;
        // Speed and pause are unchanged here, so only the muting is worked out again.
        UpdateReplaySound(*viewer);
        return true;
    }
    switch (key.keysym.sym) {
        case SDLK_ESCAPE:
            return false;
        case SDLK_SPACE:
            viewer->paused = !viewer->paused;
            break;
        case SDLK_1:
        case SDLK_2:
        case SDLK_4:
        case SDLK_8:
            // SDL's digit key codes are consecutive character codes, so SDLK_4 - SDLK_0 gives 4.
            viewer->speed = static_cast<int>(key.keysym.sym - SDLK_0);
            break;
        case SDLK_PERIOD:
            StepPlayback(kBiosTick);
            // A step changes neither speed nor pause, so it skips the calls below.
            return true;
        default:
            return true;
    }
    // Reached by Space and the speed keys. Pace and muting both depend on speed and pause, so both
    // are renewed; a speed chosen while paused is stored and the replay stays paused.
    SetPlaybackPace(viewer->speed, viewer->paused);
    UpdateReplaySound(*viewer);
    return true;
}
