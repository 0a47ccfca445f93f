// SPDX-License-Identifier: GPL-2.0-or-later
// What the mode 13h screen (the frame buffer) shows, for tests.
#pragma once

#include <cstdint>

// The colour of the pixel at (x, y), which must be on the screen.
uint8_t ScreenPixel(int x, int y);

// Whether `picture` is on the screen at (x, y): each of its non-zero pixels, and with `opaque`
// its zero pixels too.
bool PictureShown(int x, int y, const uint8_t* picture, bool opaque = false);
// Whether every pixel under the non-zero pixels of `picture` at (x, y) has `colour`.
bool SilhouetteShown(int x, int y, const uint8_t* picture, uint8_t colour);
