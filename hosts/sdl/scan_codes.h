// SPDX-License-Identifier: GPL-2.0-or-later
// The PC keyboard's set-1 scan codes for the keys SDL reports.
#pragma once

#include <SDL_scancode.h>

#include <cstdint>

// A key of the PC keyboard: its make code (below 80h; the break code adds 80h) and whether
// it is one of the grey keys that send the E0h prefix first.
struct Set1Key {
    uint8_t code;
    bool extended;
};

// The set-1 key for an SDL scancode. False for keys the PC keyboard does not have here
// (media keys, Print Screen and Pause with their multi-byte sequences).
bool Set1KeyFor(SDL_Scancode scancode, Set1Key* key);
