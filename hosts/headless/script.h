// SPDX-License-Identifier: GPL-2.0-or-later
// kwadox2-sim's script language: one command a line, `#` starts a comment.
//
//   seed N                    the time of day at start-up, in seconds (0..86399)
//   env NAME=VALUE            an environment variable for the program
//   no-mouse | no-soundcard | no-vga      hardware absent
//   memory BYTES              far-heap limit
//   wait N ms | N t | N c     let N milliseconds, BIOS ticks or machine clocks pass
//   key NAME                  press, hold 30 ms, release
//   down NAME | up NAME       make or break only; NAME may be a make code, 0x1E or 0xE04B
//                             for a grey key, and down may add the character, 0x61
//   button left|right down|up a pointer button's press or release alone
//   release-all | quit        the window lost focus | the window was closed
//   type "TEXT"               type the characters (UTF-8), 60 ms each
//   click X Y [left|right]    move the pointer to (X, Y), press and release the button (30 ms)
//   move X Y                  move the pointer
//   shot FILE.png             save what the display shows
//
// The settings lines come before every timed command. Commands take effect at their machine
// time; the script ends at the time of its last command.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pc/host_api/machine.h"
#include "pc/host_api/machine_config.h"

enum class ScriptStepKind : uint8_t {
    kKey,
    kPointerMotion,
    kPointerButton,
    kReleaseAll,
    kQuit,
    kShot,
};

struct ScriptStep {
    MachineTime at;
    ScriptStepKind kind;
    uint8_t scan_code;  // kKey
    bool extended;
    bool pressed;  // kKey, kPointerButton
    uint8_t character;
    int x, y;          // kPointerMotion
    int button;        // kPointerButton: 0 left, 1 right
    std::string path;  // kShot
};

struct Script {
    bool has_seed = false;
    uint32_t seed = 0;
    std::vector<std::pair<std::string, std::string>> environment;
    bool no_mouse = false;
    bool no_soundcard = false;
    bool no_vga = false;
    bool has_memory = false;
    uint32_t memory = 0;
    std::vector<ScriptStep> steps;  // in script order
    MachineTime end = 0;
};

// Parses a whole script. On the first error: false, with "line N: what is wrong" in `error`.
bool ParseScript(const std::string& text, Script* script, std::string* error);

// The script's settings applied to the machine's.
void ApplyScriptSettings(const Script& script, MachineConfig* config);
