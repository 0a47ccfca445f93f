// SPDX-License-Identifier: GPL-2.0-or-later
// Where the 4:3 picture goes in the window and how it is scaled there.
#pragma once

struct PixelRect {
    int x, y, w, h;
};

struct PixelSize {
    int w, h;
};

// The largest 4:3 rectangle centred in an output of `width` x `height` pixels; the rest of
// the output is the black border. Empty when the output is.
PixelRect LetterboxRect(int width, int height);

// The size of the crisp intermediate image for a `source` picture shown in `destination`:
// each axis enlarged by the smallest whole factor that reaches the destination's size on
// that axis (nearest-neighbour, so pixels stay sharp), the result then smoothed down to
// the destination. Each axis is kept within `limit` pixels; never smaller than the source.
PixelSize CrispScaleSize(PixelSize source, PixelSize destination, int limit);

// Maps a point of the output to a pixel of the `screen` shown in `picture`, clamped to the
// screen's edges (a point on the border maps to the nearest edge pixel).
void OutputToScreen(PixelRect picture, PixelSize screen, int x, int y, int* screen_x,
                    int* screen_y);
