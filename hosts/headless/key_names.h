// SPDX-License-Identifier: GPL-2.0-or-later
// Keys by name and characters by keystroke, for scripted input: set-1 scan codes of a US
// keyboard, characters in the font's code page (Kamenický for the Czech letters).
#pragma once

#include <cstdint>
#include <string>

struct NamedKey {
    uint8_t scan_code;
    bool extended;      // a grey key: sent with the E0h prefix
    uint8_t character;  // what the host's text input gives for it, or 0
};

// Esc Enter Tab Backspace Space Up Down Left Right Ctrl Alt Shift Del Grave F1-F12, letters
// and digits; case does not matter. False for any other name.
bool LookUpKey(const std::string& name, NamedKey* key);

constexpr uint8_t kLeftShiftScanCode = 0x2A;

// The keystroke that types a Unicode character: its key, whether Shift is held, and the
// character code it gives. Czech letters are typed on the key of their base letter. False for
// characters the code page does not have.
struct TypedCharacter {
    uint8_t scan_code;
    bool shift;
    uint8_t character;
};
bool KeystrokeFor(uint32_t code_point, TypedCharacter* stroke);
