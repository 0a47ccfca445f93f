// SPDX-License-Identifier: GPL-2.0-or-later
// The game palette: the VGA BIOS default colours, worked out independently here, and the
// game's own eight colours at the top.
#include "assets/palette.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Rgb {
    int red, green, blue;
};

Rgb Entry(int index) {
    return {GamePalette[3 * index], GamePalette[3 * index + 1], GamePalette[3 * index + 2]};
}

// The share (0..4 of 4) of a colour channel at hue step t (0..23) of a ring: rising over four
// steps, full for eight, falling over four, off for eight.
int ChannelStep(int t) {
    t = (t % 24 + 24) % 24;
    if (t < 4) return t;
    if (t < 12) return 4;
    if (t < 16) return 16 - t;
    return 0;
}

TEST(GamePaletteTest, FirstSixteenAreTheEgaColours) {
    const Rgb ega[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                         {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                         {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                         {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Entry(i).red, ega[i].red);
        EXPECT_EQ(Entry(i).green, ega[i].green);
        EXPECT_EQ(Entry(i).blue, ega[i].blue);
    }
}

TEST(GamePaletteTest, SixteenToThirtyOneAreTheGreyRamp) {
    const int grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(16 + i);
        EXPECT_EQ(Entry(16 + i).red, grey[i]);
        EXPECT_EQ(Entry(16 + i).green, grey[i]);
        EXPECT_EQ(Entry(16 + i).blue, grey[i]);
    }
}

TEST(GamePaletteTest, ThirtyTwoToTwoFortySevenAreNineRingsOfHues) {
    // Each ring runs blue, magenta, red, yellow, green, cyan; a channel takes one of five
    // levels. Rings: high, medium and low intensity, each at three saturations.
    const int levels[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                              {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                              {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    for (int ring = 0; ring < 9; ++ring) {
        for (int hue = 0; hue < 24; ++hue) {
            const int index = 32 + 24 * ring + hue;
            SCOPED_TRACE(index);
            EXPECT_EQ(Entry(index).red, levels[ring][ChannelStep(hue)]);
            EXPECT_EQ(Entry(index).green, levels[ring][ChannelStep(hue - 8)]);
            EXPECT_EQ(Entry(index).blue, levels[ring][ChannelStep(hue + 8)]);
        }
    }
}

TEST(GamePaletteTest, TopEightAreTheGamesOwnColours) {
    const Rgb own[8] = {{63, 22, 3},  {39, 7, 5},   {36, 36, 63}, {0, 0, 0},
                        {22, 22, 22}, {38, 38, 38}, {52, 52, 52}, {63, 0, 0}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(248 + i);
        EXPECT_EQ(Entry(248 + i).red, own[i].red);
        EXPECT_EQ(Entry(248 + i).green, own[i].green);
        EXPECT_EQ(Entry(248 + i).blue, own[i].blue);
    }
}

TEST(GamePaletteTest, EveryComponentFitsTheDac) {
    for (int i = 0; i < 768; ++i) EXPECT_LE(GamePalette[i], 63) << "byte " << i;
}

}  // namespace
