// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/screen_checks.h"

#include "gfx/frame_buffer.h"

namespace {

// Whether the screen under `picture` at (x, y) holds, for each pixel compared, the picture's
// own colour (`colour` 0) or `colour`.
bool PictureMatches(int x, int y, const uint8_t* picture, bool opaque, uint8_t colour) {
    const int width = PictureWidth(picture);
    const int height = PictureHeight(picture);
    const uint8_t* pixels = PicturePixels(picture);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const uint8_t pixel = pixels[r * width + c];
            if (pixel == 0 && !opaque) continue;
            if (ScreenPixel(x + c, y + r) != (colour != 0 ? colour : pixel)) return false;
        }
    }
    return true;
}

}  // namespace

uint8_t ScreenPixel(int x, int y) {
    return FrameBuffer()[y * kScreenWidth + x];
}

bool PictureShown(int x, int y, const uint8_t* picture, bool opaque) {
    return PictureMatches(x, y, picture, opaque, 0);
}

bool SilhouetteShown(int x, int y, const uint8_t* picture, uint8_t colour) {
    return PictureMatches(x, y, picture, false, colour);
}
