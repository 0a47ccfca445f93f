// Rendering a display snapshot to RGB.
#include "platform/host/display_render.h"

#include <cstddef>

#include "platform/host/text_font.h"

namespace {

// Turns one display snapshot into a packed RGB image, three bytes per pixel. RenderDisplay picks
// the path by the snapshot's mode: graphics goes through colour indices and the snapshot's
// palette, text through font rows and a fixed 16-colour table. Both paths size the image
// themselves and overwrite every pixel, so an image can be reused between calls. The snapshot is
// only read, and no state is kept from one call to the next.
constexpr int kPointerSize = 16;
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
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
    // The hot spot is the point of the shape that lies at the pointer position, so the shape may
    // start off screen: x 0 with hot spot 5 gives left -5, and columns 0 to 4 are skipped.
    const int left = snapshot.pointer_x - snapshot.pointer_hot_x;
    const int top = snapshot.pointer_y - snapshot.pointer_hot_y;
    for (int row = 0; row < kPointerSize; ++row) {
        const int y = top + row;
        if (y < 0 || y >= kGraphicsScreenHeight) {
            continue;
        }
        for (int column = 0; column < kPointerSize; ++column) {
            const int x = left + column;
            // Without this check an x of -1 would land on the last pixel of the row above.
            if (x < 0 || x >= kGraphicsScreenWidth) {
                continue;
            }
            // Bit 15 is the leftmost pixel; column 3 tests 0x1000.
            const uint16_t bit = static_cast<uint16_t>(0x8000 >> column);
            uint8_t& index = indices[y * kGraphicsScreenWidth + x];
            // The clearing must come before the XOR. Mask bits 0 and 0 give index 0, 0 and 1 give
            // 255, 1 and 0 keep the picture, 1 and 1 invert it (0x0F becomes 0xF0).
            if (!(snapshot.pointer_masks[row] & bit)) {
                index = 0;
            }
            if (snapshot.pointer_masks[kPointerSize + row] & bit) {
                index ^= 0xFF;
            }
        }
    }
}

// The pointer is drawn into a copy of the indices before the palette lookup, so an inverted pixel
// takes whatever colour the palette holds at the inverted index.
void RenderGraphics(const DisplaySnapshot& snapshot, RgbImage* image) {
    uint8_t indices[kGraphicsScreenWidth * kGraphicsScreenHeight];
    for (int i = 0; i < kGraphicsScreenWidth * kGraphicsScreenHeight; ++i) {
        indices[i] = snapshot.pixels[i];
    }
    if (snapshot.pointer_visible) {
        DrawPointer(snapshot, indices);
    }
    image->width = kGraphicsScreenWidth;
    image->height = kGraphicsScreenHeight;
    image->rgb.resize(static_cast<size_t>(kGraphicsScreenWidth * kGraphicsScreenHeight * 3));
    for (int i = 0; i < kGraphicsScreenWidth * kGraphicsScreenHeight; ++i) {
        for (int channel = 0; channel < 3; ++channel) {
            image->rgb[i * 3 + channel] = DacToRgb(snapshot.palette[indices[i] * 3 + channel]);
        }
    }
}

void RenderText(const DisplaySnapshot& snapshot, bool show_cursor, RgbImage* image) {
    image->width = kTextScreenWidth;
    image->height = kTextScreenHeight;
    image->rgb.resize(static_cast<size_t>(kTextScreenWidth * kTextScreenHeight * 3));
    for (int cell_row = 0; cell_row < kTextRows; ++cell_row) {
        for (int cell_column = 0; cell_column < kTextColumns; ++cell_column) {
            const int cell = cell_row * kTextColumns + cell_column;
            const uint8_t character = snapshot.text[cell * 2];
            const uint8_t attribute = snapshot.text[cell * 2 + 1];
            const uint8_t* foreground = kCgaColours[attribute & 0x0F];
            // Bit 7 of the attribute has no effect: 0x9F gives white on blue, just as 0x1F does.
            const uint8_t* background = kCgaColours[(attribute >> 4) & 0x07];
            // A cursor position outside the 80 by 25 cells matches no cell, so no cursor appears.
            const bool cursor_here = show_cursor && cell_column == snapshot.cursor_column &&
                                     cell_row == snapshot.cursor_row;
            for (int y = 0; y < kTextFontHeight; ++y) {
                uint8_t bits = TextFontRow(character, y);
                if (cursor_here && y >= kCursorFirstRow) {
                    // A full row of set bits draws the cursor in the cell's own foreground colour.
                    bits = 0xFF;
                }
                uint8_t* out = &image->rgb[static_cast<size_t>(
                    ((cell_row * kTextFontHeight + y) * kTextScreenWidth +
                     cell_column * kTextFontWidth) *
                    3)];
                for (int x = 0; x < kTextFontWidth; ++x) {
                    const uint8_t* colour = (bits & (0x80 >> x)) ? foreground : background;
                    out[x * 3] = colour[0];
                    out[x * 3 + 1] = colour[1];
                    out[x * 3 + 2] = colour[2];
                }
            }
        }
    }
}

}  // namespace

// Scales 0..63 to the full 0..255, rounding down: 21 gives 85, 42 gives 170 and 63 gives 255. The
// mask keeps the result within a byte.
uint8_t DacToRgb(uint8_t component) {
    return static_cast<uint8_t>((component & 0x3F) * 255 / 63);
}

void RenderDisplay(const DisplaySnapshot& snapshot, bool show_cursor, RgbImage* image) {
    if (snapshot.mode == DisplayMode::kGraphics) {
        RenderGraphics(snapshot, image);
    } else {
        RenderText(snapshot, show_cursor, image);
    }
}
