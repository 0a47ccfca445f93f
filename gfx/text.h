// SPDX-License-Identifier: GPL-2.0-or-later
// The proportional bitmap font, text measuring and drawing, and the title's tilt effect.
#pragma once

#include <cstdint>

// A glyph record as stored and as copied to the heap: code, width, byte count, bitmap.
constexpr int kGlyphHeadSize = 3;

struct Font {
    uint8_t height;
    uint8_t* glyphs[256];  // heap copies of the glyph records; null where none
};

// The one loaded font of the program.
extern Font GlobalFont;

void LoadFont(const uint8_t* storedFont, Font* font);
void FreeFont(Font* font);
uint16_t TextWidth(const char* text, const Font* font);
void DrawText(int16_t x, int16_t y, const char* text, uint8_t colour1, uint8_t colour2,
              const Font* font, int16_t spacing);
// DrawText clipped to a place: nothing of the text is drawn right of `lastX`.
void DrawTextUpTo(int16_t x, int16_t y, const char* text, uint8_t colour1, uint8_t colour2,
                  const Font* font, int16_t spacing, int16_t lastX);

// Turns a picture about its horizontal middle line; angle in steps of 5 degrees.
void TiltPicture(const uint8_t* source, uint8_t* destination, uint16_t width, uint16_t height,
                 uint8_t angle);

// Back to the state a fresh load of the program has (see ResetProgramImage).
// The font's glyph copies are not freed: they belonged to the last
// run's heap.
void ResetText();
