// SPDX-License-Identifier: GPL-2.0-or-later
// The frame buffer primitives: everything is drawn straight into the visible 320 x 200
// screen of one colour index per byte. Every routine clips to the screen: what falls outside
// it is not drawn, and GrabPicture takes it as colour 0.
#pragma once

#include <cstdint>

#include "pc/memory.h"

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;

// The visible screen: 64,000 bytes at A000:0000.
inline uint8_t* FrameBuffer() {
    return PhysicalPointer(kFrameBufferAddress);
}

// A Picture is one block: u16 width, u16 height (little-endian), then the pixel rows.
constexpr int kPictureHeaderSize = 4;
inline uint16_t PictureWidth(const uint8_t* picture) {
    return uint16_t(picture[0] | picture[1] << 8);
}
inline uint16_t PictureHeight(const uint8_t* picture) {
    return uint16_t(picture[2] | picture[3] << 8);
}
inline const uint8_t* PicturePixels(const uint8_t* picture) {
    return picture + kPictureHeaderSize;
}

// Loads all 256 colour registers from 768 bytes (red, green, blue; 0..63 each).
void SetPalette(const uint8_t* palette);

void PutPixel(int16_t x, int16_t y, uint8_t colour);
void DrawHLine(int16_t x1, int16_t y, int16_t x2, uint8_t colour);
void DrawVLine(int16_t x, int16_t y1, int16_t y2, uint8_t colour);
void FillRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
void ScrollRectDown(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t dy);
void ShiftRectDownRight(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void ShiftRectUpLeft(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void GrabPicture(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t* destination);
// With kTransparent, pixels of colour 0 leave the screen as it is; with kOpaque they are drawn.
constexpr uint8_t kOpaque = 0;
constexpr uint8_t kTransparent = 1;
void DrawPicture(int16_t x, int16_t y, uint8_t transparent, const uint8_t* picture);
void DrawSilhouette(int16_t x, int16_t y, uint8_t colour, const uint8_t* picture);
// A glyph's pixels from column x on, none of them right of `lastX`.
void DrawGlyph(int16_t x, int16_t y, uint8_t width, uint8_t height, const uint8_t* bits,
               uint8_t colour1, uint8_t colour2, int16_t lastX = kScreenWidth - 1);

// Returns at the start of the next vertical retrace (port 3DAh, bit 3).
void WaitRetrace();
