// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/picture_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Checks how an indexed picture becomes 32-bit pixels: packing its colours, finding the rows that
// differ between two pictures, and nearest-neighbour scaling. The tests share one synthetic
// picture and a helper that packs its colours, then scales a span of rows into a zero-filled
// buffer. The last test turns a span of source rows into output rows and compares drawing just
// those with a full drawing.
constexpr PixelLayout kLayout = {16, 8, 0};

// A 320 x 200 picture whose every pixel has its own colour index pattern, and colour i is
// (i, 255 - i, i / 2).
std::unique_ptr<IndexedImage> TestPicture() {
    auto image = std::make_unique<IndexedImage>();
    image->width = 320;
    image->height = 200;
    for (int y = 0; y < 200; ++y) {
        // Steps of 7 across and 13 down, modulo 256, give touching pixels different indices, and
        // no two colours are equal, so a block's edge always shows as a change of value.
        for (int x = 0; x < 320; ++x) image->pixels[y * 320 + x] = uint8_t(x * 7 + y * 13);
    }
    for (int i = 0; i < 256; ++i) {
        image->colours[i][0] = uint8_t(i);
        image->colours[i][1] = uint8_t(255 - i);
        image->colours[i][2] = uint8_t(i / 2);
    }
    return image;
}

std::vector<uint32_t> Scale(const IndexedImage& image, PixelSize size, RowSpan rows) {
    uint32_t packed[256];
    PackColours(image, kLayout, packed);
    std::vector<uint32_t> out(static_cast<size_t>(size.w) * size.h, 0);
    // The destination pointer is that of the span's first row, not of the picture's top, so the
    // rows land where a whole drawing puts them.
    ScaleRows(image, packed, size, rows, reinterpret_cast<uint8_t*>(&out[rows.first * size.w]),
              size.w * 4);
    return out;
}

TEST(PictureScaler, ColoursArePackedInTheGivenLayout) {
    const auto image = TestPicture();
    uint32_t packed[256];
    PackColours(*image, {0, 8, 16}, packed);
    // Colour 10 is (10, 245, 5), or 0A, F5, 05 in hex; the layout's numbers are the bit shifts of
    // the three components in that order.
    EXPECT_EQ(packed[10], 0x05F50Au);
    PackColours(*image, kLayout, packed);
    EXPECT_EQ(packed[10], 0x0AF505u);
}

TEST(PictureScaler, ChangedRowsSpanTheFirstToTheLastDifferingRow) {
    const auto shown = TestPicture();
    auto latest = TestPicture();
    EXPECT_EQ(ChangedRows(*shown, *latest).first, ChangedRows(*shown, *latest).end);
    // The last pixel of row 5 and the first of row 9: both ends of a row count, and the equal rows
    // 6 to 8 between them are included.
    latest->pixels[5 * 320 + 319] ^= 1;
    latest->pixels[9 * 320] ^= 1;
    const RowSpan rows = ChangedRows(*shown, *latest);
    EXPECT_EQ(rows.first, 5);
    EXPECT_EQ(rows.end, 10);
}

TEST(PictureScaler, AChangedColourOrSizeChangesEveryRow) {
    const auto shown = TestPicture();
    auto latest = TestPicture();
    latest->colours[200][1] ^= 1;
    EXPECT_EQ(ChangedRows(*shown, *latest).first, 0);
    EXPECT_EQ(ChangedRows(*shown, *latest).end, 200);
    latest = TestPicture();
    latest->width = 640;
    latest->height = 400;
    // The span is counted in rows of the latest picture, hence 400 and not 200.
    EXPECT_EQ(ChangedRows(*shown, *latest).end, 400);
}

// Each source pixel becomes a block of whole pixels: with whole factors all blocks have the
// factor's size, otherwise neighbouring blocks differ by at most one pixel.
TEST(PictureScaler, NearestNeighbourMakesBlocksOfEvenSize) {
    const auto image = TestPicture();
    for (const PixelSize size : {PixelSize{960, 800}, PixelSize{960, 720}, PixelSize{1024, 768},
                                 PixelSize{427, 320}, PixelSize{320, 200}}) {
        const std::vector<uint32_t> out = Scale(*image, size, {0, size.h});
        std::vector<int> widths(320, 0);
        std::vector<int> heights(200, 0);
        uint32_t packed[256];
        PackColours(*image, kLayout, packed);
        int source_x = 0;
        for (int x = 0; x < size.w; ++x) {
            // Moves on by at most one source pixel per output pixel, so a skipped source column
            // fails the comparison below.
            if (out[x] != packed[image->pixels[source_x]]) ++source_x;
            ASSERT_LT(source_x, 320) << size.w;
            ASSERT_EQ(out[x], packed[image->pixels[source_x]]) << size.w << " at " << x;
            ++widths[source_x];
        }
        int source_y = 0;
        for (int y = 0; y < size.h; ++y) {
            if (out[y * size.w] != packed[image->pixels[source_y * 320]]) ++source_y;
            ASSERT_LT(source_y, 200);
            ASSERT_EQ(out[y * size.w], packed[image->pixels[source_y * 320]]) << y;
            ++heights[source_y];
        }
        const auto [thinnest, widest] = std::minmax_element(widths.begin(), widths.end());
        const auto [lowest, highest] = std::minmax_element(heights.begin(), heights.end());
        // At 1024 across, the factor 3.2 gives blocks of 3 or 4 pixels; at 960 each is exactly 3.
        EXPECT_LE(*widest - *thinnest, size.w % 320 == 0 ? 0 : 1) << size.w;
        EXPECT_LE(*highest - *lowest, size.h % 200 == 0 ? 0 : 1) << size.h;
        // The widths start at 0, so this also proves that every source column was shown.
        EXPECT_GE(*thinnest, size.w / 320);
    }
}

// Drawing only the rows that show a changed source row gives those rows as a whole drawing
// has them, and touches no other row.
TEST(PictureScaler, ChangedRowsAloneAreDrawnAsInTheWholePicture) {
    const auto image = TestPicture();
    const PixelSize size = {960, 720};
    const std::vector<uint32_t> whole = Scale(*image, size, {0, size.h});
    const RowSpan out = OutputRowsShowing({57, 60}, 200, size.h);
    EXPECT_EQ(out.first, 206);  // 57 * 3.6 = 205.2: row 205 still shows source row 56
    // 60 * 3.6 is exactly 216, the first row showing source row 60, which lies outside the span.
    EXPECT_EQ(out.end, 216);
    const std::vector<uint32_t> part = Scale(*image, size, out);
    for (int y = 0; y < size.h; ++y) {
        const bool drawn = y >= out.first && y < out.end;
        for (int x = 0; x < size.w; x += 97) {
            // No packed colour is 0, since the first two components add up to 255, so 0 marks an
            // undrawn pixel.
            EXPECT_EQ(part[y * size.w + x], drawn ? whole[y * size.w + x] : 0u) << y;
        }
    }
    const RowSpan all = OutputRowsShowing({0, 200}, 200, size.h);
    EXPECT_EQ(all.first, 0);
    EXPECT_EQ(all.end, 720);
}

}  // namespace
