// SPDX-License-Identifier: GPL-2.0-or-later
// Reading built-in pictures in the tests: size and pixels of a Picture block.
#pragma once

#include <cstdint>

inline int PictureW(const uint8_t* picture) {
    return picture[0] | picture[1] << 8;
}
inline int PictureH(const uint8_t* picture) {
    return picture[2] | picture[3] << 8;
}
inline uint8_t PixelAt(const uint8_t* picture, int x, int y) {
    return picture[4 + y * PictureW(picture) + x];
}
