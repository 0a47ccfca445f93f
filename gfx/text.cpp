// SPDX-License-Identifier: GPL-2.0-or-later
// The proportional font: loading the stored stream into heap copies, measuring and drawing
// text, and the title's tilt effect.
#include "gfx/text.h"

#include <cstring>

#include "gfx/frame_buffer.h"
#include "runtime/dos_bios.h"

Font GlobalFont;

namespace {

constexpr uint8_t kEndCode = 0xFF;
constexpr int kGlyphCodeOffset = 0;
constexpr int kGlyphWidthOffset = 1;
constexpr int kGlyphByteCountOffset = 2;

// 128 x cos(5 degrees x i), rounded, for i = 0..18.
constexpr int16_t kQuarterCosine[19] = {128, 128, 126, 124, 120, 116, 111, 105, 98, 91,
                                        82,  73,  64,  54,  44,  33,  22,  11,  0};

// The rows of a glyph its bitmap bytes cover; a record may carry fewer bytes than its
// width and the font's height need, and the missing pixels are transparent.
uint8_t CoveredRows(const uint8_t* glyph, uint8_t height) {
    uint8_t width = glyph[kGlyphWidthOffset];
    if (width == 0) return 0;
    uint32_t rows = uint32_t(glyph[kGlyphByteCountOffset]) * 4 / width;
    return rows < height ? uint8_t(rows) : height;
}

int16_t TiltFactor(uint8_t angle) {
    int a = angle % 72;
    int quadrant = a / 18;
    int r = a % 18;
    switch (quadrant) {
        case 0:
            return kQuarterCosine[r];
        case 1:
            return int16_t(-kQuarterCosine[18 - r]);
        case 2:
            return int16_t(-kQuarterCosine[r]);
        default:
            return kQuarterCosine[18 - r];
    }
}

}  // namespace

void LoadFont(const uint8_t* storedFont, Font* font) {
    for (uint8_t*& glyph : font->glyphs) glyph = nullptr;
    font->height = storedFont[0];
    const uint8_t* record = storedFont + 1;
    while (record[kGlyphCodeOffset] != kEndCode) {
        uint8_t code = record[kGlyphCodeOffset];
        uint32_t size = kGlyphHeadSize + uint32_t(record[kGlyphByteCountOffset]);
        // A later record for a code replaces the earlier one; a copy that cannot be
        // allocated leaves the code without a glyph.
        if (font->glyphs[code] != nullptr) FarFree(font->glyphs[code]);
        font->glyphs[code] = FarAlloc(size);
        if (font->glyphs[code] != nullptr) std::memcpy(font->glyphs[code], record, size);
        record += size;
    }
}

void FreeFont(Font* font) {
    for (uint8_t*& glyph : font->glyphs) {
        if (glyph != nullptr) FarFree(glyph);
        glyph = nullptr;
    }
}

uint16_t TextWidth(const char* text, const Font* font) {
    uint16_t width = 0;
    for (; *text != '\0'; ++text) {
        const uint8_t* glyph = font->glyphs[uint8_t(*text)];
        if (glyph != nullptr) width = uint16_t(width + glyph[kGlyphWidthOffset]);
    }
    return width;
}

void DrawText(int16_t x, int16_t y, const char* text, uint8_t colour1, uint8_t colour2,
              const Font* font, int16_t spacing) {
    DrawTextUpTo(x, y, text, colour1, colour2, font, spacing, kScreenWidth - 1);
}

void DrawTextUpTo(int16_t x, int16_t y, const char* text, uint8_t colour1, uint8_t colour2,
                  const Font* font, int16_t spacing, int16_t lastX) {
    int16_t cx = x;
    for (; *text != '\0' && cx <= lastX; ++text) {
        const uint8_t* glyph = font->glyphs[uint8_t(*text)];
        if (glyph == nullptr) continue;
        uint8_t width = glyph[kGlyphWidthOffset];
        uint8_t rows = CoveredRows(glyph, font->height);
        if (rows > 0) {
            DrawGlyph(cx, y, width, rows, glyph + kGlyphHeadSize, colour1, colour2, lastX);
        }
        cx = int16_t(cx + width + spacing - 1);
    }
}

void TiltPicture(const uint8_t* source, uint8_t* destination, uint16_t width, uint16_t height,
                 uint8_t angle) {
    int k = TiltFactor(angle);
    std::memset(destination, 0, size_t(width) * height);
    int half = height / 2;
    for (int n = half - 1; n >= 0; --n) {
        int d = (n * k) >> 7;
        std::memcpy(destination + size_t(half - d) * width, source + size_t(half - n) * width,
                    width);
        std::memcpy(destination + size_t(half + d - 1) * width,
                    source + size_t(half + n - 1) * width, width);
    }
}

void ResetText() {
    GlobalFont = {};
}
