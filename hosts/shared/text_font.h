// SPDX-License-Identifier: GPL-2.0-or-later
// The built-in 8x16 font of the text mode (characters 20h..7Eh), shared by the hosts.
#pragma once

#include <cstdint>

constexpr int kTextFontWidth = 8;
constexpr int kTextFontHeight = 16;

// Row `row` (0..15, top first) of a character's glyph, bit 7 the leftmost pixel. Characters
// outside 20h..7Eh are blank.
uint8_t TextFontRow(uint8_t character, int row);
