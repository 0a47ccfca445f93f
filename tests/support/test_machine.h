// SPDX-License-Identifier: GPL-2.0-or-later
// Running small programs on the headless virtual PC from tests.
//
//     int Program() { ... return 0; }        // runs as the machine's program
//
//     TEST(Example, EscEndsIt) {
//         int status = RunTestProgram(Program, {KeyDown(100, "Esc"), KeyUp(130, "Esc")});
//         EXPECT_EQ(status, 0);
//         DisplaySnapshot screen = TestDisplay();   // what the display showed at the end
//     }
//
// The program starts at machine time 0 with Config() as the test left it (set fields before
// the run; ResetTestConfig() restores the defaults). Each event runs at its machine time in
// milliseconds, when the program next waits at or after it; an event's action may also look
// at the machine (TestDisplay(), memory, what it captured) at that moment. A program still
// running after `stop_after_ms`, or waiting when nothing more can ever happen, is stopped
// with status kStoppedStatus (124).
//
// RunTestProgramWithAudio also keeps what the sound devices played.
//
// RunTestScript runs a kwadox2-sim script (the same language: key, type, click, wait, shot)
// against any program.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "pc/host_api/host_io.h"

struct ScriptEvent {
    uint32_t at_ms;
    std::function<void()> action;
};

// An action at a machine time.
ScriptEvent At(uint32_t at_ms, std::function<void()> action);
// The make or break of a named key (kwadox2-sim names: "Esc", "Left", "a", "F1", ...). An
// unknown name fails the test.
ScriptEvent KeyDown(uint32_t at_ms, const char* key_name);
ScriptEvent KeyUp(uint32_t at_ms, const char* key_name);
// A key pressed at `at_ms` and released 30 ms later.
void Press(std::vector<ScriptEvent>& events, uint32_t at_ms, const char* key_name);

constexpr uint32_t kDefaultStopAfterMs = 10 * 60 * 1000;

// A program for the test machine: a function, or a lambda that fills in what it captures. Its
// result is the program's exit status.
using TestProgram = std::function<int()>;

int RunTestProgram(const TestProgram& program, const std::vector<ScriptEvent>& events = {},
                   uint32_t stop_after_ms = kDefaultStopAfterMs);

// Runs like RunTestProgram and renders the sound in lockstep with the virtual clock: `stereo`
// receives every frame (16-bit interleaved stereo at kAudioRate) from machine time 0 to the
// end of the run.
int RunTestProgramWithAudio(const TestProgram& program, std::vector<int16_t>* stereo,
                            const std::vector<ScriptEvent>& events = {},
                            uint32_t stop_after_ms = kDefaultStopAfterMs);

// Runs a script: its settings lines (seed, env, no-vga, memory, ...) apply to this run only;
// its shots are written (relative names in the current directory). The program's status, or
// -1 (and a test failure) for a script error.
int RunTestScript(const TestProgram& program, const std::string& script);

// The display now (inside an action) or as the last run left it.
DisplaySnapshot TestDisplay();

// Saves what `display` shows as NAME.png into the directory KX_SHOT_DIR names, when it is
// set (for people to look at).
void SaveShot(const DisplaySnapshot& display, const std::string& name);

// The machine time now, in milliseconds.
double MachineMs();

// Config() back to the machine's defaults.
void ResetTestConfig();
