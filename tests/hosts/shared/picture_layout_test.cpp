// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/picture_layout.h"

#include <gtest/gtest.h>

namespace {

struct LetterboxCase {
    int width, height;
    PixelRect expected;
};

constexpr LetterboxCase kLetterboxCases[] = {
    {960, 720, {0, 0, 960, 720}},        // the default window: exactly 4:3
    {1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
    {800, 1000, {0, 200, 800, 600}},     // tall: bars above and below
    {1001, 700, {34, 0, 933, 700}},      // odd sizes round down and centre
    {321, 240, {0, 0, 320, 240}},
    {1, 1, {0, 0, 0, 0}},  // too small to show anything
    {0, 720, {0, 0, 0, 0}},
    {960, -5, {0, 0, 0, 0}},
};

TEST(PictureLayout, LetterboxIsTheLargestCentred4By3Rectangle) {
    for (const LetterboxCase& c : kLetterboxCases) {
        const PixelRect r = LetterboxRect(c.width, c.height);
        EXPECT_EQ(r.x, c.expected.x) << c.width << "x" << c.height;
        EXPECT_EQ(r.y, c.expected.y) << c.width << "x" << c.height;
        EXPECT_EQ(r.w, c.expected.w) << c.width << "x" << c.height;
        EXPECT_EQ(r.h, c.expected.h) << c.width << "x" << c.height;
    }
}

struct CrispCase {
    PixelSize source, destination;
    int limit;
    PixelSize expected;
};

constexpr CrispCase kCrispCases[] = {
    {{320, 200}, {960, 720}, 4096, {960, 800}},  // 3 across, 3.6 -> 4 down
    {{320, 200}, {1440, 1080}, 4096, {1600, 1200}}, {{320, 200}, {320, 240}, 4096, {320, 400}},
    {{320, 200}, {200, 150}, 4096, {320, 200}},      // smaller window: the picture itself
    {{640, 400}, {960, 720}, 4096, {1280, 800}},     // the text screen
    {{320, 200}, {3840, 2880}, 2048, {1920, 2000}},  // kept within the texture limit
    {{320, 200}, {960, 720}, 100, {320, 200}},       // a limit below the picture
};

TEST(PictureLayout, CrispSizeIsTheSmallestWholeMultipleCoveringTheDestination) {
    for (const CrispCase& c : kCrispCases) {
        const PixelSize size = CrispScaleSize(c.source, c.destination, c.limit);
        EXPECT_EQ(size.w, c.expected.w) << c.destination.w << "x" << c.destination.h;
        EXPECT_EQ(size.h, c.expected.h) << c.destination.w << "x" << c.destination.h;
    }
}

// The smoothing step after the whole-multiple enlargement only ever shrinks, and by less
// than half, so it blurs no more than one source pixel's edge.
TEST(PictureLayout, CrispSizeNeverShrinksByHalfOrMore) {
    for (int w = 320; w <= 2000; w += 37) {
        const PixelRect r = LetterboxRect(w, w);
        const PixelSize size = CrispScaleSize({320, 200}, {r.w, r.h}, 8192);
        EXPECT_GE(size.w, r.w);
        EXPECT_GE(size.h, r.h);
        EXPECT_LT(size.w, 2 * r.w);
        EXPECT_LT(size.h, 2 * r.h);
    }
}

TEST(PictureLayout, WindowPointsMapToScreenPixels) {
    const PixelRect picture = {240, 0, 1440, 1080};  // 1920 x 1080, letterboxed
    const PixelSize screen = {320, 200};
    struct {
        int x, y, sx, sy;
    } const cases[] = {
        {240, 0, 0, 0},     {1679, 1079, 319, 199}, {960, 540, 160, 100},
        {245, 6, 1, 1},     {244, 5, 0, 0},         {0, 500, 0, 92},  // left border
        {1919, -3, 319, 0},                                           // right border
    };
    for (const auto& c : cases) {
        int sx = -1;
        int sy = -1;
        OutputToScreen(picture, screen, c.x, c.y, &sx, &sy);
        EXPECT_EQ(sx, c.sx) << c.x << "," << c.y;
        EXPECT_EQ(sy, c.sy) << c.x << "," << c.y;
    }
}

TEST(PictureLayout, EmptyPictureMapsToTheOrigin) {
    int sx = -1;
    int sy = -1;
    OutputToScreen({0, 0, 0, 0}, {320, 200}, 50, 50, &sx, &sy);
    EXPECT_EQ(sx, 0);
    EXPECT_EQ(sy, 0);
}

}  // namespace
