// SPDX-License-Identifier: GPL-2.0-or-later
// The game palette: 768 bytes, red, green, blue (0..63) for registers 0..255.
#pragma once

#include <cstdint>

extern const uint8_t GamePalette[768];

// Its colours by index. 0..15 are the sixteen EGA colours; 16..31 a grey ramp from black (16,
// as black as 0) to white (31); from 32 on rings of hues, full red at 40 and yellow at 44.
constexpr uint8_t kColourBlack = 0;
constexpr uint8_t kColourBlue = 1;
constexpr uint8_t kColourRed = 4;
constexpr uint8_t kColourLightGrey = 7;
constexpr uint8_t kColourDarkGrey = 8;
constexpr uint8_t kColourLightBlue = 9;
constexpr uint8_t kColourLightRed = 12;
constexpr uint8_t kColourYellow = 14;
constexpr uint8_t kColourWhite = 15;
constexpr uint8_t kRampBlack = 16;
constexpr uint8_t RampGrey(uint8_t step) {  // step 0 (black) .. 15 (white)
    return uint8_t(kRampBlack + step);
}
constexpr uint8_t kHueRed = 40;
constexpr uint8_t kHueYellow = 44;
