// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/picture_scaler.h"

#include <cstring>
#include <vector>

namespace {

// Redraws only the part of a scaled picture that changed. ChangedRows gives the source rows that
// differ, OutputRowsShowing turns them into output rows, and ScaleRows draws those with the
// colours from PackColours. Row spans include `first` and exclude `end`. SourceOf picks the source
// pixel for an output pixel, and FirstOutputOf is its counterpart, so both must round
// consistently.
int SourceOf(int output, int source_size, int output_size) {
    return static_cast<int>(static_cast<int64_t>(output) * source_size / output_size);
}

// The first output position whose SourceOf is `source` or later, hence rounded up. From 200 rows
// to 300, source row 1 starts at output row 2, as row 1 still shows source row 0.
int FirstOutputOf(int source, int source_size, int output_size) {
    const int64_t scaled = static_cast<int64_t>(source) * output_size;
    return static_cast<int>((scaled + source_size - 1) / source_size);
}

}  // namespace

RowSpan ChangedRows(const IndexedImage& shown, const IndexedImage& latest) {
    const RowSpan all = {0, latest.height};
    // A new palette can change any pixel though its index is the same, so all rows count as
    // changed.
    if (shown.width != latest.width || shown.height != latest.height ||
        std::memcmp(shown.colours, latest.colours, sizeof latest.colours) != 0) {
        return all;
    }
    const size_t row_bytes = static_cast<size_t>(latest.width);
    auto same_row = [&](int y) {
        const size_t at = static_cast<size_t>(y) * row_bytes;
        return std::memcmp(&shown.pixels[at], &latest.pixels[at], row_bytes) == 0;
    };
    int first = 0;
    while (first < latest.height && same_row(first)) ++first;
    // Without this return the backward scan would run past row 0; after it, at least one row is
    // known to differ and stops the scan.
    if (first == latest.height) return {0, 0};
    int end = latest.height;
    while (same_row(end - 1)) --end;
    return {first, end};
}

void PackColours(const IndexedImage& image, PixelLayout layout, uint32_t packed[256]) {
    for (int i = 0; i < 256; ++i) {
        packed[i] = uint32_t{image.colours[i][0]} << layout.red_shift |
                    uint32_t{image.colours[i][1]} << layout.green_shift |
                    uint32_t{image.colours[i][2]} << layout.blue_shift;
    }
}

RowSpan OutputRowsShowing(RowSpan rows, int source_height, int output_height) {
    if (source_height <= 0 || output_height <= 0) return {0, 0};
    // When shrinking, the span can be empty: from 200 rows to 100, source row 1 gives {1, 1}, as
    // no output row shows it.
    return {FirstOutputOf(rows.first, source_height, output_height),
            FirstOutputOf(rows.end, source_height, output_height)};
}

// `pixels` points at output row `rows.first`, not at the top of the picture, and `pitch` is in
// bytes.
void ScaleRows(const IndexedImage& image, const uint32_t packed[256], PixelSize size, RowSpan rows,
               uint8_t* pixels, int pitch) {
    if (size.w <= 0 || size.h <= 0 || rows.first >= rows.end) return;
    std::vector<uint16_t> columns(static_cast<size_t>(size.w));
    for (int x = 0; x < size.w; ++x) {
        columns[static_cast<size_t>(x)] = static_cast<uint16_t>(SourceOf(x, image.width, size.w));
    }
    const size_t row_bytes = static_cast<size_t>(size.w) * sizeof(uint32_t);
    int previous_source = -1;
    uint8_t* previous = nullptr;
    for (int y = rows.first; y < rows.end; ++y, pixels += pitch) {
        const int source = SourceOf(y, image.height, size.h);
        // When enlarging, neighbouring output rows often share a source row, so the finished row
        // is copied. The start value -1 matches no source row, so `previous` is set before its
        // first use.
        if (source == previous_source) {
            std::memcpy(pixels, previous, row_bytes);
        } else {
            const uint8_t* in = &image.pixels[static_cast<size_t>(source * image.width)];
            uint32_t* out = reinterpret_cast<uint32_t*>(pixels);
            for (size_t x = 0; x < columns.size(); ++x) out[x] = packed[in[columns[x]]];
        }
        previous_source = source;
        previous = pixels;
    }
}
