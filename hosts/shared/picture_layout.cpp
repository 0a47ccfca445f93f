// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/picture_layout.h"

namespace {

// Works out the picture's place in the window, the size of its enlarged intermediate image, and
// the way back from a window point to a screen pixel. The arithmetic is in integers, widened where
// products could overflow.
int Clamp(int value, int low, int high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

// The whole factor that takes `source` to at least `destination`, within `limit`.
int CrispFactor(int source, int destination, int limit) {
    int factor = (destination + source - 1) / source;
    if (factor * source > limit) factor = limit / source;
    return factor < 1 ? 1 : factor;
}

}  // namespace

PixelRect LetterboxRect(int width, int height) {
    if (width <= 0 || height <= 0) return {0, 0, 0, 0};
    int w = width;
    int h = height;
    // Cross-multiplied to compare the ratios without fractions. An output of 1920 x 1080 is too
    // wide, so w becomes 1440 and the side borders 240 each.
    if (static_cast<long long>(width) * 3 > static_cast<long long>(height) * 4) {
        w = static_cast<int>(static_cast<long long>(height) * 4 / 3);
    } else {
        h = static_cast<int>(static_cast<long long>(width) * 3 / 4);
    }
    if (w == 0 || h == 0) return {0, 0, 0, 0};
    return {(width - w) / 2, (height - h) / 2, w, h};
}

// The axes may get different factors: 320 x 200 shown at 1440 x 1080 takes 5 and 6, giving 1600 x
// 1200 if the limit allows it.
PixelSize CrispScaleSize(PixelSize source, PixelSize destination, int limit) {
    return {source.w * CrispFactor(source.w, destination.w, limit),
            source.h * CrispFactor(source.h, destination.h, limit)};
}

void OutputToScreen(PixelRect picture, PixelSize screen, int x, int y, int* screen_x,
                    int* screen_y) {
    if (picture.w <= 0 || picture.h <= 0) {
        *screen_x = 0;
        *screen_y = 0;
        return;
    }
    const long long dx = static_cast<long long>(x - picture.x) * screen.w;
    const long long dy = static_cast<long long>(y - picture.y) * screen.h;
    *screen_x = Clamp(static_cast<int>(dx < 0 ? -1 : dx / picture.w), 0, screen.w - 1);
    *screen_y = Clamp(static_cast<int>(dy < 0 ? -1 : dy / picture.h), 0, screen.h - 1);
}
