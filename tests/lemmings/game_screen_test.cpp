// SPDX-License-Identifier: GPL-2.0-or-later
// The game screen's fixed parts, the value fields of the status panel and the curtain.
#include "lemmings/game_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "assets/font.h"
#include "gfx/frame_buffer.h"
#include "gfx/text.h"
#include "lemmings/animation_tick.h"
#include "lemmings/lemmings.h"
#include "pc/host_api/machine.h"
#include "tests/support/screen_checks.h"
#include "tests/support/test_machine.h"

namespace {

// Runs `body` on the machine with the font loaded and a black screen.
void OnScreen(const std::function<void()>& body) {
    // The body runs as a test program, and its return value 0 shows that it reached the end. The
    // font is loaded first because the drawing under test writes text with GlobalFont.
    ASSERT_EQ(RunTestProgram([&body] {
                  LoadFont(BuiltInFont, &GlobalFont);
                  std::memset(FrameBuffer(), 0, kScreenWidth * kScreenHeight);
                  body();
                  return 0;
              }),
              0);
}

// Both corners are inclusive, so a single row or column is tested by giving the same coordinate
// twice.
bool AllOf(int x1, int y1, int x2, int y2, uint8_t colour) {
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            if (ScreenPixel(x, y) != colour) return false;
        }
    }
    return true;
}

// The columns of a field that hold anything but its background.
struct Extent {
    // Starting values outside the 320-pixel screen let the first inked pixel replace both. A field
    // with no ink keeps right at -1, which the tests use to tell that nothing was written.
    int left = 1000;
    int right = -1;
};

Extent InkExtent(int x1, int y1, int x2, int y2, uint8_t background) {
    Extent extent;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
            if (ScreenPixel(x, y) == background) continue;
            extent.left = std::min(extent.left, x);
            extent.right = std::max(extent.right, x);
        }
    }
    return extent;
}

}  // namespace

TEST(LevelNamesTest, TheElevenNames) {
    const char* const expected[] = {"The Easiest",  "Very Easy", "Children's", "Very Simple",
                                    "Still Simple", "Normal",    "Bit Harder", "More Harder",
                                    "Superman's",   "God Mode",  "What...?"};
    // The expected list needs an entry for each of the kLevelNameCount names, in the same order,
    // since the level number is the index.
    for (int level = 0; level < kLevelNameCount; ++level) {
        EXPECT_STREQ(LevelNames[level], expected[level]);
    }
}

TEST(DrawGameScreenTest, KillModeLeavesTheStatsBoxBlackAndNoWalker) {
    OnScreen([] {
        PanelWalkerFrame = 0;
        // 99 marks pixels that were not drawn, so an area painted black can be told from one left
        // untouched.
        std::memset(FrameBuffer(), 99, kScreenWidth * kScreenHeight);
        DrawGameScreen(kGameKill);
        EXPECT_TRUE(AllOf(5, 69, 109, 138, 0));
        EXPECT_EQ(PanelWalkerFrame, 0);
        // The well is 10 columns of 9 pixels and 24 rows of 8, that is x = 115 to 204 and y = 0 to
        // 191. Its frame lies one pixel outside, in colour 8 on the left and 15 on the right and
        // bottom.
        EXPECT_TRUE(AllOf(115, 0, 204, 191, 0));
        EXPECT_TRUE(AllOf(114, 0, 114, 192, 8));
        EXPECT_TRUE(AllOf(205, 0, 205, 192, 15));
        EXPECT_TRUE(AllOf(115, 192, 204, 192, 15));
        EXPECT_TRUE(AllOf(5, 35, 44, 65, 0));  // the next box
        EXPECT_EQ(ScreenPixel(4, 34), 8);
        EXPECT_EQ(ScreenPixel(45, 66), 15);
        // The side panel, the screen's frame and the bottom rows are the menu's.
        EXPECT_TRUE(AllOf(209, 0, 319, 199, 99));
        EXPECT_TRUE(AllOf(0, 193, 319, 199, 99));
        EXPECT_TRUE(AllOf(0, 0, 0, 199, 99));
        // The labels are written in yellow.
        int yellow = 0;
        for (int y = 5; y <= 30; ++y) {
            for (int x = 7; x <= 45; ++x) yellow += ScreenPixel(x, y) == 14;
        }
        EXPECT_GT(yellow, 30);
    });
}

TEST(DrawGameScreenTest, TaskModeStartsTheWalkerAndLabelsTheStatsBox) {
    OnScreen([] {
        PanelWalkerFrame = 0;
        DrawGameScreen(kGameTask);
        // Frame 0 means that no walker is shown, and task mode moves it to 1. It is a global, so
        // it is put back to 0 at the end.
        EXPECT_EQ(PanelWalkerFrame, 1);
        EXPECT_NE(InkExtent(8, 74, 50, 80, 0).right, -1);     // "Lives"
        EXPECT_NE(InkExtent(8, 128, 80, 135, 0).right, -1);   // "Cubes left"
        EXPECT_NE(InkExtent(55, 117, 62, 124, 0).right, -1);  // quota row "4"
        PanelWalkerFrame = 0;
    });
}

TEST(ValueFieldsTest, NumbersEndAtTheSameEdgeWithOrWithoutTheirSign) {
    OnScreen([] {
        DrawGameScreen(kGameKill);
        ShowScore(15000);
        // Colour 7 is the field's background. Numbers are aligned on the right, so a minus sign
        // may move the left end only.
        const Extent positive = InkExtent(47, 5, 107, 12, 7);
        ShowScore(-15000);
        const Extent negative = InkExtent(47, 5, 107, 12, 7);
        EXPECT_LE(positive.right, 107);
        EXPECT_EQ(negative.right, positive.right);
        EXPECT_LT(negative.left, positive.left);  // the minus sign
        // Written as a subtraction because 2147483648 does not fit an int, so the lowest value has
        // no direct literal.
        ShowScore(-2147483647 - 1);
        EXPECT_GE(InkExtent(47, 5, 107, 12, 7).left, 47);
        ShowScore(7);
        // A one-digit score straight after the longest one must still end at the same edge.
        EXPECT_EQ(InkExtent(47, 5, 107, 12, 7).right, positive.right);

        ShowLines(65535);
        EXPECT_EQ(InkExtent(47, 14, 107, 21, 7).right, positive.right);
    });
}

TEST(ValueFieldsTest, TheLevelFieldShowsANameOrTheTaskNumber) {
    OnScreen([] {
        DrawGameScreen(kGameKill);
        // Level 9 is the tenth name, "God Mode", since the names count from 0. The test then draws
        // that name itself, ending at x = 107, and compares the two extents.
        ShowLevel(9, kGameKill, 0);
        const Extent name = InkExtent(44, 23, 107, 31, 7);
        // Without clearing the field, the ink of ShowLevel would be measured again instead of the
        // test's own text.
        FillRect(44, 23, 107, 31, 7);
        const int16_t width = int16_t(TextWidth("God Mode", &GlobalFont));
        DrawText(int16_t(107 - width), 23, "God Mode", 15, 8, &GlobalFont, 1);
        const Extent drawn = InkExtent(44, 23, 107, 31, 7);
        EXPECT_EQ(name.left, drawn.left);
        EXPECT_EQ(name.right, drawn.right);

        // The level is still 9, so a changed field shows that in task mode the task number is used
        // instead.
        ShowLevel(9, kGameTask, 50);
        const Extent number = InkExtent(44, 23, 107, 31, 7);
        EXPECT_GT(number.left, name.left);  // "50" is narrower than "God Mode"
        EXPECT_EQ(number.right, name.right);
    });
}

TEST(ValueFieldsTest, TheTombstoneCountIsCentred) {
    OnScreen([] {
        ShowDeadLemmings(7);
        EXPECT_EQ(ScreenPixel(260, 154), 25);
        EXPECT_EQ(ScreenPixel(293, 166), 25);
        const Extent one = InkExtent(260, 154, 293, 166, 25);
        ShowDeadLemmings(1234);
        const Extent four = InkExtent(260, 154, 293, 166, 25);
        // The middle of the ink is compared for one digit and for four. The tolerance of 2 pixels
        // allows for rounding and for digits that do not fill their width.
        EXPECT_NEAR((one.left + one.right) / 2.0, 276, 2.0);
        EXPECT_NEAR((four.left + four.right) / 2.0, 276, 2.0);
    });
}

TEST(ValueFieldsTest, TaskFieldsAreClearedBlackAndWrittenInWhite) {
    OnScreen([] {
        // Colour 9 covers more than the fields, so a field that is not cleared to black fails the
        // colour check, and the pixel at x = 83 shows that the clearing stops at the edge.
        FillRect(80, 70, 110, 139, 9);
        ShowLives(3);
        // The quotas mix zero, one digit and two digits.
        const uint8_t quota[4] = {10, 0, 3, 99};
        ShowQuota(quota);
        ShowCubesLeft(200);
        for (const auto& [y1, y2] : {std::pair{74, 80}, {87, 125}, {128, 136}}) {
            const Extent ink = InkExtent(84, y1, 107, y2, 0);
            EXPECT_NE(ink.right, -1);
            EXPECT_LE(ink.right, 107);
            bool white = false;
            for (int y = y1; y <= y2; ++y) {
                for (int x = 84; x <= 107; ++x) {
                    const uint8_t p = ScreenPixel(x, y);
                    // Besides black and white, colour 4 is accepted in these fields.
                    EXPECT_TRUE(p == 0 || p == 15 || p == 4) << x << "," << y;
                    white = white || p == 15;
                }
            }
            EXPECT_TRUE(white);
        }
        EXPECT_EQ(ScreenPixel(83, 74), 9);  // nothing outside the fields
    });
}

TEST(LemmingGaugeTest, BlackAboveRedInProportionToTheLemmings) {
    struct Case {
        uint8_t lemmings;
        int firstRed;  // 115: none
    };
    // The gauge is 102 pixels high, from y = 13 to 114. Ten lemmings colour the lower half, 115 -
    // 64 = 51 rows, and twenty fill it, so red starts at 13.
    const Case cases[] = {{0, 115}, {1, 109}, {10, 64}, {19, 19}, {20, 13}};
    for (const Case& c : cases) {
        OnScreen([&c] {
            std::memset(FrameBuffer(), 99, kScreenWidth * kScreenHeight);
            // The gauge reads the global count, which is put back to 0 straight after the drawing
            // because no lemmings exist to match it.
            LemmingCount = c.lemmings;
            ShowLemmingGauge();
            LemmingCount = 0;
            for (int y = 13; y <= 114; ++y) {
                const uint8_t expected = y >= c.firstRed ? 40 : 16;
                EXPECT_TRUE(AllOf(220, y, 223, y, expected)) << int(c.lemmings) << " y " << y;
            }
            EXPECT_EQ(ScreenPixel(220, 12), 99);
            EXPECT_EQ(ScreenPixel(220, 115), 99);
            EXPECT_EQ(ScreenPixel(224, 60), 99);
        });
    }
}

TEST(PieceStatsTest, BarsInTheKindsColoursScaledToTheDivisor) {
    OnScreen([] {
        FillRect(5, 69, 109, 138, 50);
        // Each kind has a bar 10 pixels high, starting at y = 69 + 10 * kind: kind 2 covers 89 to
        // 98. A count of 0 clears the whole bar, and the neighbouring rows keep colour 50.
        ShowPieceStats(2, 0, 10);
        EXPECT_TRUE(AllOf(5, 89, 109, 98, 0));
        EXPECT_EQ(ScreenPixel(5, 88), 50);
        EXPECT_EQ(ScreenPixel(5, 99), 50);

        // 5 * 104 / 10 = 52, so the bar ends at x = 5 + 52 = 57 and black begins at 58. Colour 4
        // is the outline and 12 the inside.
        ShowPieceStats(3, 5, 10);  // 52 of 104 pixels
        EXPECT_TRUE(AllOf(5, 99, 57, 99, 4));
        EXPECT_TRUE(AllOf(5, 108, 57, 108, 4));
        EXPECT_TRUE(AllOf(6, 100, 56, 107, 12));
        EXPECT_TRUE(AllOf(58, 99, 109, 108, 0));

        PieceStats stats = {};
        stats.highest = 6;
        stats.counts[0] = 6;
        stats.counts[6] = 1;
        ShowAllPieceStats(stats);  // divisor 7
        // Integer division sets the ends: 6 * 104 / 7 = 89 ends the first bar at x = 94, and 104 /
        // 7 = 14 ends the last one at x = 19. The pixel after each end must be black.
        EXPECT_EQ(ScreenPixel(5 + 6 * 104 / 7, 73), 1);
        EXPECT_EQ(ScreenPixel(6 + 6 * 104 / 7, 73), 0);
        EXPECT_EQ(ScreenPixel(5 + 104 / 7, 133), 7);
        EXPECT_EQ(ScreenPixel(6 + 104 / 7, 133), 0);
        // Kinds 1 to 5 have no pieces, so their bars, y = 79 to 128, stay empty.
        EXPECT_TRUE(AllOf(5, 79, 109, 128, 0));
    });
}

TEST(CurtainWellTest, TenSweepsFillTheWellWithGreyCubesInAboutHalfASecond) {
    OnScreen([] {
        // The time is read from the machine's clock around the call. The range has a lower bound
        // too, so a curtain that falls without its waits also fails.
        const MachineTime start = Now();
        CurtainWell();
        const double ms = double(MachineTimeToMicroseconds(Now() - start)) / 1000.0;
        EXPECT_GE(ms, 470.0);
        EXPECT_LT(ms, 700.0);
        // Each cell must show a cube with its top and bottom lines in 27 and its inside in 28.
        for (int r = 0; r < 24; ++r) {
            for (int c = 0; c < 10; ++c) {
                const int x = 115 + 9 * c, y = 8 * r;
                EXPECT_TRUE(AllOf(x, y, x + 8, y, 27));
                EXPECT_TRUE(AllOf(x, y + 7, x + 8, y + 7, 27));
                EXPECT_TRUE(AllOf(x + 1, y + 1, x + 7, y + 6, 28));
            }
        }
        // One pixel to the left, to the right and below the well: the curtain must not spill over
        // its edges.
        EXPECT_EQ(ScreenPixel(114, 10), 0);
        EXPECT_EQ(ScreenPixel(205, 10), 0);
        EXPECT_EQ(ScreenPixel(150, 192), 0);
    });
}
