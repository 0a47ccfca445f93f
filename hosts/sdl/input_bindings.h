// SPDX-License-Identifier: GPL-2.0-or-later
// The player's keys and pad buttons: which host keys and gamepad buttons press each PC key the
// game reads, and which do the window's own things (full screen, screenshot, volume). Kept in
// a small file of the window host in the XDG config folder, one action a line:
//
//     # kwadox2 key and button bindings
//     left = Left, A
//     drop = Down, Pad b
//
// Keys are named as SDL names them ("Left", "A", "F12", "Keypad 4"), pad buttons as "Pad "
// and SDL's name of the button ("Pad a", "Pad dpleft", "Pad leftshoulder"). A key bound to
// nothing presses its own PC key, so the keyboard still types; a key bound to a game action
// presses that action's PC key instead of its own.
#pragma once

#include <SDL_gamecontroller.h>
#include <SDL_keyboard.h>
#include <SDL_scancode.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class BoundAction : uint8_t {
    kLeft,
    kRight,
    kRotate,
    kDrop,
    kEnter,
    kPause,
    kQuit,
    kBoss,
    kSound,
    kFullScreen,
    kScreenshot,
    kVolumeDown,
    kVolumeUp,
    kBindingsScreen,
    kLetters,
    kNone,
};
constexpr size_t kBoundActionCount = static_cast<size_t>(BoundAction::kNone);

// The action's name in the file and in --bind, and the line that explains it.
const char* BoundActionName(BoundAction action);
const char* BoundActionHelp(BoundAction action);

// The PC key a game action presses (an SDL scancode of the keyboard's own table);
// SDL_SCANCODE_UNKNOWN for the window's own actions.
SDL_Scancode BoundActionKey(BoundAction action);

struct InputBindings {
    std::array<std::vector<SDL_Scancode>, kBoundActionCount> keys;
    std::array<std::vector<SDL_GameControllerButton>, kBoundActionCount> buttons;
};

InputBindings DefaultBindings();

// The action a key or a button is bound to, kNone for none (the first action that names it).
BoundAction KeyAction(const InputBindings& bindings, SDL_Scancode key);
BoundAction ButtonAction(const InputBindings& bindings, SDL_GameControllerButton button);

// The bindings a file's text gives over `bindings`: each line "action = name, name..."; empty
// lines and comments (#) are skipped. A line that names only keys keeps the action's pad
// buttons, one that names only buttons its keys; "action =" alone unbinds it. A line that cannot be
// used (an unknown action or name, a NUL byte, an overlong line) changes nothing and adds a problem
// naming its line number.
void ParseBindings(const std::string& text, InputBindings* bindings,
                   std::vector<std::string>* problems);

// The keys and buttons of `action`, as the file names them ("A, Left, Pad dpleft").
std::string BoundNames(const InputBindings& bindings, BoundAction action);

// The whole file for `bindings`, commented: what --bind prints and the file written.
std::string FormatBindings(const InputBindings& bindings);

// The bindings in the file at `path` over the defaults; the defaults alone when it is missing.
// A file that cannot be read, or is larger than any bindings file, is a problem of its own.
InputBindings LoadBindings(const std::string& path, std::vector<std::string>* problems);

// Writes the file at `path` whole or not at all; false with the reason.
bool SaveBindings(const std::string& path, const InputBindings& bindings, std::string* error);
