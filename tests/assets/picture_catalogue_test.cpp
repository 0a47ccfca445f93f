// SPDX-License-Identifier: GPL-2.0-or-later
// Every built-in picture has the size the drawing code places it by, and the sprites keep the
// shapes the lemming and splat code relies on.
#include <gtest/gtest.h>

#include <cstdint>

#include "assets/pictures.h"
#include "picture_view.h"

namespace {

struct Catalogued {
    const char* name;
    const uint8_t* picture;
    int width, height;
};

TEST(PictureCatalogueTest, EveryPictureHasItsSize) {
    const Catalogued pictures[] = {
        {"MenuPanelPicture", MenuPanelPicture, 207, 189},
        {"SidePanelPicture", SidePanelPicture, 106, 190},
        {"CreditsPicture", CreditsPicture, 291, 5},
        {"HighScoresTitlePicture", HighScoresTitlePicture, 182, 15},
        {"TitleLogoPicture", TitleLogoPicture, 248, 40},
        {"NoticePicture", NoticePicture, 318, 17},
        {"SignaturePicture", SignaturePicture, 107, 76},
        {"GameOverPicture", GameOverPicture, 78, 59},
        {"HelpPicture", HelpPicture, 104, 48},
        {"NextSignPicture", NextSignPicture, 64, 33},
        {"RockPicture", RockPicture, 9, 8},
        {"SaveIcon", SaveIcon, 17, 14},
        {"FlamePictures[0]", FlamePictures[0], 9, 14},
        {"FlamePictures[1]", FlamePictures[1], 9, 14},
        {"FlamePictures[2]", FlamePictures[2], 9, 14},
        {"FlamePictures[3]", FlamePictures[3], 9, 14},
        {"FlamePictures[4]", FlamePictures[4], 9, 14},
        {"SplatPictures[0]", SplatPictures[0], 13, 9},
        {"SplatPictures[1]", SplatPictures[1], 12, 9},
        {"SplatPictures[2]", SplatPictures[2], 15, 12},
        {"BloodCubePictures[0]", BloodCubePictures[0], 9, 8},
        {"BloodCubePictures[1]", BloodCubePictures[1], 9, 8},
    };
    for (const Catalogued& c : pictures) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PictureW(c.picture), c.width);
        EXPECT_EQ(PictureH(c.picture), c.height);
    }
}

// A picture that shows nothing, or only a flat rectangle, is a placeholder.
TEST(PictureCatalogueTest, EveryPictureHasSeveralColours) {
    const uint8_t* pictures[] = {MenuPanelPicture,
                                 SidePanelPicture,
                                 HighScoresTitlePicture,
                                 TitleLogoPicture,
                                 NoticePicture,
                                 SignaturePicture,
                                 GameOverPicture,
                                 HelpPicture,
                                 NextSignPicture,
                                 RockPicture,
                                 SaveIcon,
                                 FlamePictures[0],
                                 SplatPictures[0],
                                 BloodCubePictures[0]};
    for (const uint8_t* picture : pictures) {
        bool seen[256] = {};
        int colours = 0;
        for (int y = 0; y < PictureH(picture); ++y) {
            for (int x = 0; x < PictureW(picture); ++x) {
                const uint8_t v = PixelAt(picture, x, y);
                if (!seen[v]) ++colours;
                seen[v] = true;
            }
        }
        EXPECT_GE(colours, 3) << PictureW(picture) << "x" << PictureH(picture);
    }
}

// Facing right the passing poses are 4 wide; facing left every phase fills the lemming's 5-pixel
// box, the passing poses with an empty first column.
TEST(LemmingPicturesTest, WidthsFollowTheWalkCycleInBothDirections) {
    const int widths[16] = {4, 5, 5, 5, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(PictureW(LemmingPictures[i]), widths[i]);
        EXPECT_EQ(PictureH(LemmingPictures[i]), 8);
    }
}

// Each left-facing phase is its right-facing twin flipped within the 5-pixel box.
TEST(LemmingPicturesTest, WalkingLeftMirrorsWalkingRight) {
    for (int phase = 0; phase < 8; ++phase) {
        const uint8_t* right = LemmingPictures[phase];
        const uint8_t* left = LemmingPictures[8 + phase];
        const int w = PictureW(right);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 5; ++x) {
                const uint8_t twin = 4 - x < w ? PixelAt(right, 4 - x, y) : 0;
                EXPECT_EQ(PixelAt(left, x, y), twin)
                    << "phase " << phase << " at " << x << "," << y;
            }
        }
    }
}

// A lemming's picture spans its whole 8 rows: hair in the top row, feet in the bottom row,
// so it stands on the cube below it and no phase floats or sinks.
TEST(LemmingPicturesTest, EveryPhaseStandsOnItsBottomRow) {
    for (int i = 0; i < 16; ++i) {
        const uint8_t* picture = LemmingPictures[i];
        int top = 0, bottom = 0;
        for (int x = 0; x < PictureW(picture); ++x) {
            top += PixelAt(picture, x, 0) != 0;
            bottom += PixelAt(picture, x, 7) != 0;
        }
        EXPECT_GT(top, 0) << "picture " << i;
        EXPECT_GT(bottom, 0) << "picture " << i;
    }
}

// The walk must show movement: consecutive phases differ.
TEST(LemmingPicturesTest, ConsecutivePhasesDiffer) {
    for (int phase = 0; phase < 8; ++phase) {
        const uint8_t* a = LemmingPictures[phase];
        const uint8_t* b = LemmingPictures[(phase + 1) % 8];
        bool differ = PictureW(a) != PictureW(b);
        for (int y = 0; y < 8 && !differ; ++y) {
            for (int x = 0; x < PictureW(a) && !differ; ++x) {
                differ = PixelAt(a, x, y) != PixelAt(b, x, y);
            }
        }
        EXPECT_TRUE(differ) << "phase " << phase;
    }
}

// The walker on the task panel draws the right-facing phases opaque, one over the other,
// without erasing: a 5-wide phase followed by a 4-wide one must leave its fifth column empty,
// or the walker would leave a trail of pixels behind.
TEST(LemmingPicturesTest, PhasesBeforeANarrowPhaseLeaveTheirLastColumnEmpty) {
    for (int phase = 0; phase < 8; ++phase) {
        const uint8_t* current = LemmingPictures[phase];
        const uint8_t* next = LemmingPictures[(phase + 1) % 8];
        for (int x = PictureW(next); x < PictureW(current); ++x) {
            for (int y = 0; y < 8; ++y) {
                EXPECT_EQ(PixelAt(current, x, y), 0)
                    << "phase " << phase << " at " << x << "," << y;
            }
        }
    }
}

// The flame is drawn over the previous one without being erased: every pixel is set.
TEST(FlamePicturesTest, HaveNoTransparentPixels) {
    for (int i = 0; i < 5; ++i) {
        for (int y = 0; y < 14; ++y) {
            for (int x = 0; x < 9; ++x) {
                EXPECT_NE(PixelAt(FlamePictures[i], x, y), 0)
                    << "flame " << i << " at " << x << "," << y;
            }
        }
    }
}

// Splats and blood are drawn with transparency over the well: their corners stay clear so
// they show as a shape, not a box, and the blood lets the cube's own colour show through.
TEST(SpritePicturesTest, SplatsAndBloodLeaveTheirCornersClear) {
    const uint8_t* sprites[] = {SplatPictures[0],     SplatPictures[1],     SplatPictures[2],
                                BloodCubePictures[0], BloodCubePictures[1], SaveIcon};
    for (const uint8_t* s : sprites) {
        const int w = PictureW(s), h = PictureH(s);
        EXPECT_EQ(PixelAt(s, 0, h - 1), 0) << w << "x" << h;
        EXPECT_EQ(PixelAt(s, w - 1, h - 1), 0) << w << "x" << h;
        EXPECT_EQ(PixelAt(s, 0, 0), 0) << w << "x" << h;
        EXPECT_EQ(PixelAt(s, w - 1, 0), 0) << w << "x" << h;
    }
}

TEST(SpritePicturesTest, BloodCoversLessThanHalfTheCube) {
    for (const uint8_t* blood : BloodCubePictures) {
        int set = 0;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 9; ++x) set += PixelAt(blood, x, y) != 0;
        }
        EXPECT_GT(set, 0);
        EXPECT_LT(set, 36);
    }
}

}  // namespace
