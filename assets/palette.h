// The game palette: 768 bytes, red, green, blue (0..63) for registers 0..255.
#pragma once

#include <cstdint>

extern const uint8_t GamePalette[768];
