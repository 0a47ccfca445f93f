// SPDX-License-Identifier: GPL-2.0-or-later
// What the BIOS keyboard handler learns from the keyboard controller beside port 60h.
#pragma once

#include <cstdint>

// The character the host's text input gave for the scan code now in port 60h (a make code
// that carries one), or 0.
uint8_t KeyboardDataCharacter();
