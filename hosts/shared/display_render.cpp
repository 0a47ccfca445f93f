// SPDX-License-Identifier: GPL-2.0-or-later
// Rendering a display snapshot to RGB.
#include "hosts/shared/display_render.h"

#include <cstddef>
#include <cstring>
#include <memory>

#include "hosts/shared/text_font.h"

namespace {

// Turns a display snapshot into pixels in two steps. RenderIndexed first fills an IndexedImage
// with one colour index per pixel and a 256-entry colour table, through RenderGraphics for mode
// 13h or RenderText for the text mode. RenderDisplay then looks each index up in that table to get
// plain RGB. The mouse pointer is drawn into the image's copy of the frame, so the snapshot itself
// is never changed.
constexpr int kPointerSize = 16;
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
// The cursor fills the cell from this font row down: rows 14 and 15 of 16.
constexpr int kCursorFirstRow = 14;

// The 16 colours of the colour text mode.
constexpr uint8_t kCgaColours[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// The pointer as the mouse driver draws it in mode 13h: each colour index under the shape is
// ANDed with the screen mask (all ones or all zeros) and XORed with the cursor mask.
void DrawPointer(const DisplaySnapshot& snapshot, uint8_t* indices) {
    // The hot spot is the point of the shape that lies on the pointer's position, so the shape's
    // corner can fall off the screen; pixels outside are skipped one by one below.
    const int left = snapshot.pointer_x - snapshot.pointer_hot_x;
    const int top = snapshot.pointer_y - snapshot.pointer_hot_y;
    for (int row = 0; row < kPointerSize; ++row) {
        const int y = top + row;
        if (y < 0 || y >= kGraphicsScreenHeight) {
            continue;
        }
        for (int column = 0; column < kPointerSize; ++column) {
            const int x = left + column;
            if (x < 0 || x >= kGraphicsScreenWidth) {
                continue;
            }
            // Bit 15 of a mask row is its leftmost pixel.
            const uint16_t bit = static_cast<uint16_t>(0x8000 >> column);
            uint8_t& index = indices[y * kGraphicsScreenWidth + x];
            // The first 16 mask rows are the screen mask, the next 16 the cursor mask. Screen 1
            // with cursor 0 leaves the pixel, 1 with 1 inverts its index (0Fh becomes F0h), 0 with
            // 0 gives index 0, and 0 with 1 gives index 255.
            if (!(snapshot.pointer_masks[row] & bit)) {
                index = 0;
            }
            if (snapshot.pointer_masks[kPointerSize + row] & bit) {
                index ^= 0xFF;
            }
        }
    }
}

void RenderGraphics(const DisplaySnapshot& snapshot, IndexedImage* image) {
    image->width = kGraphicsScreenWidth;
    image->height = kGraphicsScreenHeight;
    std::memcpy(image->pixels, snapshot.pixels, sizeof snapshot.pixels);
    if (snapshot.pointer_visible) {
        DrawPointer(snapshot, image->pixels);
    }
    for (int i = 0; i < 256; ++i) {
        for (int channel = 0; channel < 3; ++channel) {
            image->colours[i][channel] = DacToRgb(snapshot.palette[i * 3 + channel]);
        }
    }
}

void RenderText(const DisplaySnapshot& snapshot, bool show_cursor, IndexedImage* image) {
    image->width = kTextScreenWidth;
    image->height = kTextScreenHeight;
    // The text mode sets only indices 0 to 15; clearing the rest keeps an earlier mode 13h palette
    // from staying in a reused image.
    std::memset(image->colours, 0, sizeof image->colours);
    std::memcpy(image->colours, kCgaColours, sizeof kCgaColours);
    for (int cell_row = 0; cell_row < kTextRows; ++cell_row) {
        for (int cell_column = 0; cell_column < kTextColumns; ++cell_column) {
            const int cell = cell_row * kTextColumns + cell_column;
            const uint8_t character = snapshot.text[cell * 2];
            const uint8_t attribute = snapshot.text[cell * 2 + 1];
            const uint8_t foreground = attribute & 0x0F;
            // Bit 7 of the attribute is dropped, so a background is one of the first eight
            // colours: 1Eh gives foreground 14 on background 1.
            const uint8_t background = (attribute >> 4) & 0x07;
            const bool cursor_here = show_cursor && cell_column == snapshot.cursor_column &&
                                     cell_row == snapshot.cursor_row;
            for (int y = 0; y < kTextFontHeight; ++y) {
                uint8_t bits = TextFontRow(character, y);
                if (cursor_here && y >= kCursorFirstRow) {
                    bits = 0xFF;
                }
                // For cell row 2, column 5 and y = 3 this is pixel row 35, column 40, at offset 35
                // * 640 + 40 = 22440.
                uint8_t* out = &image->pixels[(cell_row * kTextFontHeight + y) * kTextScreenWidth +
                                              cell_column * kTextFontWidth];
                for (int x = 0; x < kTextFontWidth; ++x) {
                    out[x] = (bits & (0x80 >> x)) ? foreground : background;
                }
            }
        }
    }
}

}  // namespace

uint8_t DacToRgb(uint8_t component) {
    // The mask keeps the result within a byte whatever the upper two bits hold; 32 gives 32 * 255
    // / 63 = 129 and 63 gives 255.
    return static_cast<uint8_t>((component & 0x3F) * 255 / 63);
}

void RenderIndexed(const DisplaySnapshot& snapshot, bool show_cursor, IndexedImage* image) {
    if (snapshot.mode == DisplayMode::kGraphics) {
        RenderGraphics(snapshot, image);
    } else {
        RenderText(snapshot, show_cursor, image);
    }
}

void RenderDisplay(const DisplaySnapshot& snapshot, bool show_cursor, RgbImage* image) {
    // The image holds over 256,000 bytes, so it is kept on the heap rather than the stack.
    const std::unique_ptr<IndexedImage> indexed = std::make_unique<IndexedImage>();
    RenderIndexed(snapshot, show_cursor, indexed.get());
    image->width = indexed->width;
    image->height = indexed->height;
    const size_t count = static_cast<size_t>(indexed->width) * static_cast<size_t>(indexed->height);
    image->rgb.resize(count * 3);
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(&image->rgb[i * 3], indexed->colours[indexed->pixels[i]], 3);
    }
}
