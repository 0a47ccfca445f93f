// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/host_panels.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "hosts/shared/text_font.h"

namespace {

// Draws a box of text over an indexed picture, in place and within its 256 colours. DrawHostPanel
// brings the picture to the panel's size, has FreeColours clear three palette entries of pixels,
// dims the palette if asked, and then gives those entries the panel's colours. Only then are the
// frame, the box and the characters written as pixels. The order matters, as each step relies on
// the palette or the pixels left by the one before.
constexpr int kPanelWidth = kTextScreenWidth;
constexpr int kPanelHeight = kTextScreenHeight;
constexpr int kMargin = 8;
constexpr int kBottomGap = 8;
constexpr int kColourCount = 256;
constexpr uint8_t kBoxColour[3] = {0x10, 0x18, 0x50};
constexpr uint8_t kTextColour[3] = {0xF0, 0xF0, 0xF0};
constexpr uint8_t kHighlightColour[3] = {0xFF, 0xE0, 0x40};
constexpr int kDimNumerator = 2;
constexpr int kDimDenominator = 5;

struct PanelColours {
    uint8_t box, text, highlight;
};

// A 320 x 200 picture doubled in both directions, in place (from the last pixel back).
void Enlarge(IndexedImage* image) {
    // Any other width is taken to be the panel's size already. `pixels` must have room for the
    // enlarged picture, as nothing here resizes it.
    if (image->width != kGraphicsScreenWidth) return;
    for (int y = kPanelHeight - 1; y >= 0; --y) {
        for (int x = kPanelWidth - 1; x >= 0; --x) {
            // The source never lies after the target, so going backwards reads each source pixel
            // before it is overwritten: the pixel at x = 3, y = 1 (index 643) comes from index 1.
            image->pixels[y * kPanelWidth + x] =
                image->pixels[(y / 2) * kGraphicsScreenWidth + x / 2];
        }
    }
    image->width = kPanelWidth;
    image->height = kPanelHeight;
}

// The squared distance is enough for comparing, and its largest value, 3 * 255 * 255 = 195075,
// fits an int.
int Distance(const uint8_t* a, const uint8_t* b) {
    int sum = 0;
    for (int channel = 0; channel < 3; ++channel) {
        const int difference = a[channel] - b[channel];
        sum += difference * difference;
    }
    return sum;
}

// Frees the three least used colour indices for the box: their pixels take the nearest colour
// of the others.
PanelColours FreeColours(IndexedImage* image) {
    std::array<int, kColourCount> uses = {};
    const int pixels = image->width * image->height;
    for (int i = 0; i < pixels; ++i) ++uses[image->pixels[i]];
    std::array<uint8_t, kColourCount> order;
    for (int i = 0; i < kColourCount; ++i) order[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    // Being stable, the sort keeps equally used indices in ascending order. A picture that uses
    // exactly the colours 0 to 15 frees 16, 17 and 18, and none of its pixels change.
    std::stable_sort(order.begin(), order.end(),
                     [&uses](uint8_t a, uint8_t b) { return uses[a] < uses[b]; });
    const PanelColours freed = {order[0], order[1], order[2]};
    std::array<uint8_t, kColourCount> moved;
    // Starts as the identity, so only the three freed indices are remapped.
    for (int i = 0; i < kColourCount; ++i) moved[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    for (uint8_t index : {freed.box, freed.text, freed.highlight}) {
        int best = -1;
        // Starts after the three freed entries, so no pixel can be moved to one of them. On equal
        // distances the less used colour stays chosen.
        for (size_t other = 3; other < order.size(); ++other) {
            const int distance = Distance(image->colours[index], image->colours[order[other]]);
            if (best < 0 || distance < best) {
                best = distance;
                moved[index] = order[other];
            }
        }
    }
    for (int i = 0; i < pixels; ++i) image->pixels[i] = moved[image->pixels[i]];
    return freed;
}

void SetColour(IndexedImage* image, uint8_t index, const uint8_t* rgb) {
    for (int channel = 0; channel < 3; ++channel) image->colours[index][channel] = rgb[channel];
}

void Dim(IndexedImage* image) {
    // Only the palette changes, so the whole picture darkens without touching a pixel.
    for (auto& colour : image->colours) {
        for (uint8_t& channel : colour) {
            // Multiplied before dividing, in int: 255 becomes 510, then 102.
            channel = static_cast<uint8_t>(channel * kDimNumerator / kDimDenominator);
        }
    }
}

void FillBox(IndexedImage* image, int left, int top, int width, int height, uint8_t colour) {
    // Clipped on all four sides, since the frame of a box as wide as the panel starts at x = -1.
    for (int y = std::max(top, 0); y < std::min(top + height, image->height); ++y) {
        for (int x = std::max(left, 0); x < std::min(left + width, image->width); ++x) {
            image->pixels[y * image->width + x] = colour;
        }
    }
}

void DrawCharacter(IndexedImage* image, int left, int top, char character, uint8_t colour) {
    for (int row = 0; row < kTextFontHeight; ++row) {
        const uint8_t bits = TextFontRow(static_cast<uint8_t>(character), row);
        for (int column = 0; column < kTextFontWidth; ++column) {
            const int x = left + column;
            const int y = top + row;
            // The highest bit is the leftmost column. Only the right and bottom edges are clipped,
            // so `left` and `top` must not be negative.
            if ((bits & (0x80 >> column)) == 0 || x >= image->width || y >= image->height) {
                continue;
            }
            image->pixels[y * image->width + x] = colour;
        }
    }
}

}  // namespace

void DrawHostPanel(const HostPanel& panel, IndexedImage* image) {
    Enlarge(image);
    const PanelColours colours = FreeColours(image);
    // Dimming comes before the panel's colours are set, or the box and its text would be darkened
    // too.
    if (panel.dim_picture) Dim(image);
    SetColour(image, colours.box, kBoxColour);
    SetColour(image, colours.text, kTextColour);
    SetColour(image, colours.highlight, kHighlightColour);
    size_t longest = 0;
    for (const std::string& line : panel.lines) longest = std::max(longest, line.size());
    // Cut to the panel's width; longer lines lose their end in DrawCharacter. With no lines at
    // all, the margins alone still give a box of 16 x 16 pixels.
    const int width =
        std::min(static_cast<int>(longest) * kTextFontWidth + 2 * kMargin, kPanelWidth);
    const int height = std::min(
        static_cast<int>(panel.lines.size()) * kTextFontHeight + 2 * kMargin, kPanelHeight);
    const int left = (kPanelWidth - width) / 2;
    // A box of full height at the bottom gets top = -8, and the margin of 8 brings its first line
    // back to y = 0; kMargin must therefore not be smaller than kBottomGap.
    const int top = panel.place == PanelPlace::kMiddle ? (kPanelHeight - height) / 2
                                                       : kPanelHeight - height - kBottomGap;
    // The frame is what remains visible of a box one pixel larger on each side, so it has to be
    // filled first.
    FillBox(image, left - 1, top - 1, width + 2, height + 2, colours.text);
    FillBox(image, left, top, width, height, colours.box);
    for (size_t line = 0; line < panel.lines.size(); ++line) {
        const int y = top + kMargin + static_cast<int>(line) * kTextFontHeight;
        const std::string& text = panel.lines[line];
        for (size_t column = 0; column < text.size(); ++column) {
            const int x = left + kMargin + static_cast<int>(column) * kTextFontWidth;
            // The range is half open: column 3 with length 2 lights columns 3 and 4. A
            // `highlight_line` that matches no line, such as -1, lights nothing.
            const bool lit =
                static_cast<int>(line) == panel.highlight_line &&
                static_cast<int>(column) >= panel.highlight_column &&
                static_cast<int>(column) < panel.highlight_column + panel.highlight_length;
            if (lit) FillBox(image, x, y, kTextFontWidth, kTextFontHeight, colours.highlight);
            DrawCharacter(image, x, y, text[column], lit ? colours.box : colours.text);
        }
    }
}
