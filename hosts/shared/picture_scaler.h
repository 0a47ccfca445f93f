// SPDX-License-Identifier: GPL-2.0-or-later
// The picture's one pass from colour indices to the pixels a host shows: each index looked
// up in a table of 32-bit colours and enlarged by nearest neighbour, for the rows that
// changed only.
#pragma once

#include <cstdint>

#include "hosts/shared/display_render.h"
#include "hosts/shared/picture_layout.h"

// Rows [first, end); empty when first == end.
struct RowSpan {
    int first;
    int end;
};

// Where each 8-bit component sits in a 32-bit pixel.
struct PixelLayout {
    int red_shift;
    int green_shift;
    int blue_shift;
};

// The rows in which `shown` and `latest` differ: all of them when their sizes or colours
// differ.
RowSpan ChangedRows(const IndexedImage& shown, const IndexedImage& latest);

// The 32-bit pixel of each of the image's 256 colours.
void PackColours(const IndexedImage& image, PixelLayout layout, uint32_t packed[256]);

// The rows of an output `output_height` rows high that show the source rows `rows` of a
// picture `source_height` rows high, enlarged by nearest neighbour.
RowSpan OutputRowsShowing(RowSpan rows, int source_height, int output_height);

// Draws the output rows `rows` of `image` enlarged by nearest neighbour to `size`: `pixels`
// is the first of them, rows `pitch` bytes apart, 32 bits a pixel.
void ScaleRows(const IndexedImage& image, const uint32_t packed[256], PixelSize size, RowSpan rows,
               uint8_t* pixels, int pitch);
