// SPDX-License-Identifier: GPL-2.0-or-later
// What a recorder sees of a run, and how a recorded run is played back.
//
// Host input reaches the program only at yield points of the CPU thread. The machine takes
// what the hosts posted at the start of a yield point and stamps each event with that yield
// point's number (counted from the program's start) and the machine time. Between two waits
// the CPU thread's work depends on nothing but the program and its input, so the stamped
// events with the machine's settings repeat the run exactly, on any host: played back, each
// event is applied at its own yield point, and a wait that a host event ended early ends at
// the same machine time.
//
// The program marks where each of its games starts and ends (DosRecorderMark); a recorder
// sees the marks with the same stamps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/host_api/machine.h"

enum class InputKind : uint8_t {
    kKey = 0,             // a make or break code
    kReleaseAllKeys = 1,  // the window lost focus
    kPointerMotion = 2,
    kPointerButton = 3,
    kQuit = 4,  // the window was closed
};
constexpr uint8_t kInputKindCount = 5;

struct InputEvent {
    InputKind kind;
    uint8_t scan_code;  // kKey: the make code (below 80h)
    bool extended;      // kKey: sent with the E0h prefix
    bool pressed;       // kKey, kPointerButton
    uint8_t character;  // kKey: the typed character in the font's code page, or 0
    uint8_t button;     // kPointerButton: 0 left, 1 right
    int16_t x, y;       // kPointerMotion: screen pixels
};

struct RunStamp {
    uint64_t yield;    // the yield point's number; the program's first is 1
    MachineTime time;  // machine time at it
};

struct StampedInput {
    RunStamp at;
    InputEvent event;
};

// A recorder, called on the CPU thread: with every input event as it is applied, and with
// every mark the program sets (`record` is the program's own bytes). Either may be null.
struct RunObserver {
    void (*input)(const StampedInput& input);
    void (*mark)(RunStamp at, uint8_t mark, const uint8_t* record, uint8_t size);
};
void SetRunObserver(const RunObserver& observer);

// Playback: from the next RunProgram on, the machine applies `events` (in order of their
// yield points) instead of what hosts post, each at its own yield point. `count` 0 ends
// playback. The events must stay in place while the program runs.
void PlayInput(const StampedInput* events, size_t count);

struct PlaybackProgress {
    size_t applied;            // events applied so far
    bool out_of_step;          // an event's yield point came at another machine time than its own
    size_t first_out_of_step;  // that event's index
    RunStamp found;            // where the machine was when it applied it
};
PlaybackProgress PlaybackState();
