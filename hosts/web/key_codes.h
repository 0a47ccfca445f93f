// SPDX-License-Identifier: GPL-2.0-or-later
// The PC keyboard's set-1 scan codes for the browser's physical key names (KeyboardEvent.code).
#pragma once

#include <cstdint>

struct Set1Key {
    uint8_t code;   // the make code (below 80h); the break code adds 80h
    bool extended;  // a grey key: sent with the E0h prefix
};

// The set-1 key for a KeyboardEvent.code such as "KeyA", "ArrowLeft" or "NumpadEnter". False
// for keys the PC keyboard does not have here (media keys, Print Screen and Pause with their
// multi-byte sequences, "Unidentified").
bool Set1KeyForCode(const char* code, Set1Key* key);
