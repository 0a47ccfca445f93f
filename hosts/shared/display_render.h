// SPDX-License-Identifier: GPL-2.0-or-later
// What the display shows, as RGB pixels: shared by the hosts (SDL window, PNG snapshots).
#pragma once

#include <cstdint>
#include <vector>

#include "pc/host_api/host_io.h"

constexpr int kGraphicsScreenWidth = 320;
constexpr int kGraphicsScreenHeight = 200;
constexpr int kTextScreenWidth = 640;  // 80 x 25 cells of 8 x 16
constexpr int kTextScreenHeight = 400;

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top first
};

// What the display shows as colour indices, with the 8-bit RGB colour of each index: mode
// 13h's 320x200 through the DAC palette, text mode's 640x400 in its 16 colours. The hosts
// that draw scale and colour these in one pass.
struct IndexedImage {
    int width = 0;
    int height = 0;
    uint8_t pixels[kTextScreenWidth * kTextScreenHeight];  // `width` a row, rows top first
    uint8_t colours[256][3];
};

// A 6-bit DAC component as an 8-bit colour value (0..63 to 0..255).
uint8_t DacToRgb(uint8_t component);

// Mode 13h: the frame buffer with the mouse pointer drawn over it while it is visible. Text
// mode: the characters in the built-in font, and the cursor when `show_cursor`.
void RenderIndexed(const DisplaySnapshot& snapshot, bool show_cursor, IndexedImage* image);

// Mode 13h: 320x200 through the DAC palette, with the mouse pointer drawn over it while it is
// visible. Text mode: 640x400, the 16 CGA colours, and the cursor when `show_cursor`.
void RenderDisplay(const DisplaySnapshot& snapshot, bool show_cursor, RgbImage* image);
