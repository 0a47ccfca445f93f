// SPDX-License-Identifier: GPL-2.0-or-later
// The frame buffer primitives. Callers keep their drawing on the screen; every routine still
// trims what it writes to the 320 x 200 bytes, so a stray coordinate never reaches memory
// beyond the frame buffer.
#include "gfx/frame_buffer.h"

#include <cstring>

#include "pc/cpu.h"
#include "pc/ports.h"

namespace {

constexpr uint16_t kDacWriteIndexPort = 0x3C8;
constexpr uint16_t kDacDataPort = 0x3C9;
constexpr uint16_t kInputStatusPort = 0x3DA;
constexpr uint8_t kRetraceBit = 0x08;

void Order(int& low, int& high) {
    if (low > high) {
        int swap = low;
        low = high;
        high = swap;
    }
}

bool RowOnScreen(int y) {
    return y >= 0 && y < kScreenHeight;
}

// Trims the inclusive span first..last to the screen's columns; false when nothing is left.
bool TrimColumns(int& first, int& last) {
    if (first < 0) first = 0;
    if (last >= kScreenWidth) last = kScreenWidth - 1;
    return first <= last;
}

uint8_t* PixelAddress(int x, int y) {
    return FrameBuffer() + y * kScreenWidth + x;
}

// The part of a picture row `w` pixels wide, with its left end at (x, y), that lies on the
// screen: it starts `skip` pixels into the row, at `screen`, and is `count` pixels long.
struct RowSpan {
    int skip;
    int count;
    uint8_t* screen;
};

// False when no pixel of the row lies on the screen.
bool ClipRow(int x, int y, int w, RowSpan& span) {
    int first = x;
    int last = x + w - 1;
    if (!RowOnScreen(y) || !TrimColumns(first, last)) return false;
    span = {first - x, last - first + 1, PixelAddress(first, y)};
    return true;
}

// Copies columns x1..x2 of row `from` to row `to`, moved `dx` columns, keeping source and
// destination on the screen.
void CopyRowPart(int x1, int x2, int from, int to, int dx) {
    if (!RowOnScreen(from) || !RowOnScreen(to)) return;
    int first = x1;
    int last = x2;
    if (first + dx < 0) first = -dx;
    if (last + dx >= kScreenWidth) last = kScreenWidth - 1 - dx;
    if (!TrimColumns(first, last)) return;
    std::memmove(PixelAddress(first + dx, to), PixelAddress(first, from), size_t(last - first + 1));
}

}  // namespace

void SetPalette(const uint8_t* palette) {
    for (int i = 0; i < 256; ++i) {
        PortOut(kDacWriteIndexPort, uint8_t(i));
        PortOut(kDacDataPort, palette[i * 3]);
        PortOut(kDacDataPort, palette[i * 3 + 1]);
        PortOut(kDacDataPort, palette[i * 3 + 2]);
    }
}

void PutPixel(int16_t x, int16_t y, uint8_t colour) {
    if (x < 0 || x >= kScreenWidth || !RowOnScreen(y)) return;
    *PixelAddress(x, y) = colour;
}

void DrawHLine(int16_t x1, int16_t y, int16_t x2, uint8_t colour) {
    int first = x1;
    int last = x2;
    Order(first, last);
    if (!RowOnScreen(y) || !TrimColumns(first, last)) return;
    std::memset(PixelAddress(first, y), colour, size_t(last - first + 1));
}

void DrawVLine(int16_t x, int16_t y1, int16_t y2, uint8_t colour) {
    int first = y1;
    int last = y2;
    Order(first, last);
    if (x < 0 || x >= kScreenWidth) return;
    if (first < 0) first = 0;
    if (last >= kScreenHeight) last = kScreenHeight - 1;
    for (int y = first; y <= last; ++y) *PixelAddress(x, y) = colour;
}

void FillRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
    int top = y1;
    int bottom = y2;
    Order(top, bottom);
    if (top < 0) top = 0;
    if (bottom >= kScreenHeight) bottom = kScreenHeight - 1;
    for (int y = top; y <= bottom; ++y) DrawHLine(x1, int16_t(y), x2, colour);
}

void ScrollRectDown(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t dy) {
    for (int y = y2; y >= y1; --y) CopyRowPart(x1, x2, y, y + dy, 0);
}

void ShiftRectDownRight(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    for (int y = y2; y >= y1; --y) CopyRowPart(x1, x2, y, y + 1, 1);
}

void ShiftRectUpLeft(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    for (int y = y1; y <= y2; ++y) CopyRowPart(x1, x2, y, y - 1, -1);
}

void GrabPicture(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t* destination) {
    destination[0] = uint8_t(w);
    destination[1] = uint8_t(uint16_t(w) >> 8);
    destination[2] = uint8_t(h);
    destination[3] = uint8_t(uint16_t(h) >> 8);
    if (w <= 0 || h <= 0) return;
    uint8_t* row = destination + kPictureHeaderSize;
    for (int r = 0; r < h; ++r, row += w) {
        // Pixels off the screen are grabbed as colour 0.
        std::memset(row, 0, size_t(w));
        RowSpan span;
        if (ClipRow(x, y + r, w, span))
            std::memcpy(row + span.skip, span.screen, size_t(span.count));
    }
}

void DrawPicture(int16_t x, int16_t y, uint8_t transparent, const uint8_t* picture) {
    int w = PictureWidth(picture);
    int h = PictureHeight(picture);
    const uint8_t* row = PicturePixels(picture);
    for (int r = 0; r < h; ++r, row += w) {
        RowSpan span;
        if (!ClipRow(x, y + r, w, span)) continue;
        const uint8_t* source = row + span.skip;
        if (transparent == 0) {
            std::memcpy(span.screen, source, size_t(span.count));
            continue;
        }
        for (int i = 0; i < span.count; ++i) {
            if (source[i] != 0) span.screen[i] = source[i];
        }
    }
}

void DrawSilhouette(int16_t x, int16_t y, uint8_t colour, const uint8_t* picture) {
    int w = PictureWidth(picture);
    int h = PictureHeight(picture);
    const uint8_t* row = PicturePixels(picture);
    for (int r = 0; r < h; ++r, row += w) {
        RowSpan span;
        if (!ClipRow(x, y + r, w, span)) continue;
        const uint8_t* source = row + span.skip;
        for (int i = 0; i < span.count; ++i) {
            if (source[i] != 0) span.screen[i] = colour;
        }
    }
}

void DrawGlyph(int16_t x, int16_t y, uint8_t width, uint8_t height, const uint8_t* bits,
               uint8_t colour1, uint8_t colour2, int16_t lastX) {
    // Two bits a pixel, four pixels a byte from the lowest bits up; rows follow each other
    // without padding, so a row may begin inside a byte.
    int pixel = 0;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c, ++pixel) {
            uint8_t value = (bits[pixel >> 2] >> ((pixel & 3) * 2)) & 3;
            if (value == 0 || x + c > lastX) continue;
            PutPixel(int16_t(x + c), int16_t(y + r), value == 1 ? colour1 : colour2);
        }
    }
}

void WaitRetrace() {
    while (PortIn(kInputStatusPort) & kRetraceBit) WaitForInterrupt();
    while (!(PortIn(kInputStatusPort) & kRetraceBit)) WaitForInterrupt();
}
