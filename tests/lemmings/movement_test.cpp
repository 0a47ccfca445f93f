// SPDX-License-Identifier: GPL-2.0-or-later
// How lemmings fall, walk, turn and come down with a removed row, on small boards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/pictures.h"
#include "game/playfield.h"
#include "gfx/frame_buffer.h"
#include "lemmings/full_rows.h"
#include "lemmings/lemmings.h"
#include "pc/cpu.h"
#include "runtime/dos_bios.h"
#include "tests/lemmings/well_fixture.h"

namespace {

// The first row, from the top, in which one of the columns x..x+4 of the well is not black.
int TopOfDrawing(int x) {
    const uint8_t* screen = FrameBuffer();
    for (int y = 0; y <= kWellBottom; ++y) {
        for (int c = x; c < x + kLemmingWidth; ++c) {
            const uint8_t colour = screen[y * kScreenWidth + c];
            if (colour != 0 && colour != 16) return y;
        }
    }
    return -1;
}

// x of a lemming whose left foot is `offset` pixels into column `column`.
uint8_t XInColumn(int column, int offset) {
    return uint8_t(kWellLeft + 9 * column + offset);
}

}  // namespace

// A new lemming at the top falls to the first row where a foot finds a solid cell, is drawn
// there before CreateLemming returns, and leaves no trail above.
TEST(LemmingFallTest, FallsFromTheTopOntoTheFirstSupport) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;  // the bottom rows, ending with row 23
        uint8_t x;
        uint8_t landedY;
    };
    const std::vector<Case> cases = {
        {"onto a cube under both feet",
         {"...X......", "..........", "..........", ".........."},
         XInColumn(3, 2),
         8 * 19},
        {"onto a cube under the right foot",
         {"...X......", "..........", "..........", ".........."},
         XInColumn(2, 6),
         8 * 19},
        {"onto a cube under the left foot",
         {"..X.......", "..........", "..........", ".........."},
         XInColumn(2, 6),
         8 * 19},
        {"onto the higher of two cubes",
         {"...X......", "..........", "..........", "..........", "..........", "...X......",
          "..........", "..........", ".........."},
         XInColumn(3, 0),
         8 * 14},
        {"onto the floor of an empty well", {}, XInColumn(9, 4), 8 * 23},
    };
    for (const Case& c : cases) {
        Playfield board = Board(c.rows);
        Lemming* lemming = nullptr;
        bool trailBlack = false;
        RunInWell([&] {
            DrawBoard(board);
            lemming = CreateLemming(&board, c.x, 0, nullptr);
            ASSERT_NE(lemming, nullptr);
            EXPECT_EQ(lemming->x, c.x);
            EXPECT_EQ(lemming->y, c.landedY);
            EXPECT_EQ(lemming->standing, 1);
            EXPECT_EQ(lemming->crushed, 0);
            EXPECT_TRUE(PictureShown(c.x, c.landedY, LemmingPictures[lemming->frame], true));
            trailBlack = TopOfDrawing(c.x) == c.landedY;
        });
        EXPECT_TRUE(trailBlack) << c.name;
    }
}

// The drop is animated at a fixed pace of machine time: seen part of the way down while it
// runs, a pixel a millisecond, with the timer and the keyboard served meanwhile.
TEST(LemmingFallTest, DropIsSeenOnItsWayDown) {
    Playfield board = Board({"....X.....", ".........."});
    const uint8_t x = XInColumn(4, 2);
    double start = 0;
    double end = 0;
    std::vector<std::pair<double, int>> seen;  // ms since the start, top row drawn
    std::vector<ScriptEvent> events;
    for (uint32_t ms = 20; ms <= 160; ms += 20) {
        events.push_back(At(ms, [&] { seen.push_back({MachineMs() - start, TopOfDrawing(x)}); }));
    }
    uint16_t ticksBefore = 0;
    uint16_t ticksAfter = 0;
    RunInWell(
        [&] {
            ticksBefore = TickCount();
            start = MachineMs();
            CreateLemming(&board, x, 0, nullptr);
            end = MachineMs();
            ticksAfter = TickCount();
        },
        events);
    const int fallPixels = 8 * 21;
    EXPECT_NEAR(end - start, fallPixels * kFallPixelMs, 4.0);
    EXPECT_GE(TicksBetween(ticksBefore, ticksAfter), 2);  // the clock ran during the fall
    ASSERT_GE(seen.size(), 6u);
    for (const auto& [ms, top] : seen) {
        if (ms > fallPixels * kFallPixelMs - 2) continue;
        EXPECT_NEAR(top, ms / kFallPixelMs, 2.0) << "at " << ms << " ms";
    }
}

// One step: a pixel forward with the next walk phase, or a turn in place (with the next
// phase, facing the other way) at a wall of the well or before a solid cell of its own row.
TEST(LemmingStepTest, WalksOrTurnsInPlace) {
    struct Case {
        const char* name;
        std::string row22;  // row 23 is all cubes
        uint8_t x;
        uint8_t frame;
        uint8_t x2;
        uint8_t frame2;
    };
    const Case cases[] = {
        {"walks right", "..........", 150, 2, 151, 3},
        {"walks left", "..........", 150, 8 + 2, 149, 8 + 3},
        {"the walk phase wraps", "..........", 150, 7, 151, 0},
        {"turns at the right wall", "..........", 200, 5, 200, 8 + 6},
        {"turns at the left wall", "..........", 115, 8 + 3, 115, 4},
        {"turns before a cube on the right", ".....X....", XInColumn(5, -5), 1, XInColumn(5, -5),
         8 + 2},
        {"walks up to a cube on the right", ".....X....", XInColumn(5, -6), 1, XInColumn(5, -5), 2},
        {"turns before a rock on the left", "...R......", XInColumn(4, 0), 8 + 7, XInColumn(4, 0),
         0},
        {"walks up to a cube on the left", "...X......", XInColumn(4, 1), 8, XInColumn(4, 0),
         8 + 1},
    };
    for (const Case& c : cases) {
        Playfield board = Board({c.row22, "XXXXXXXXXX"});
        RunInWell([&] {
            DrawBoard(board);
            Lemming* lemming = AddLemming(board, c.x, 8 * 22, c.frame);
            DrawLemming(lemming, true);
            StepLemming(lemming);
            EXPECT_EQ(lemming->x, c.x2) << c.name;
            EXPECT_EQ(lemming->frame, c.frame2) << c.name;
            EXPECT_EQ(lemming->y, 8 * 22) << c.name;
            EXPECT_EQ(lemming->standing, 1) << c.name;
            EXPECT_TRUE(LemmingShown(c.x2, 8 * 22, c.frame2)) << c.name;
            if (c.x2 != c.x) {
                // The pixel column it left behind is black again.
                const int behind = c.x2 > c.x ? c.x : c.x + kLemmingWidth - 1;
                for (int y = 8 * 22; y < 8 * 23; ++y) {
                    const uint8_t colour = FrameBuffer()[y * kScreenWidth + behind];
                    EXPECT_TRUE(colour == 0 || colour == 16) << c.name << " y " << y;
                }
            }
        });
    }
}

// On open ground a walking lemming's picture moves by one pixel every step, whichever way it
// walks: its body (the body colour in the picture's fourth row) never stands still or jumps.
TEST(LemmingStepTest, ThePictureMovesOnePixelEveryStepInBothDirections) {
    constexpr uint8_t kBodyColour = 32;
    constexpr int kBodyRow = 8 * 22 + 3;
    const auto bodyLeft = [] {
        for (int x = kWellLeft; x <= kWellRight; ++x) {
            if (FrameBuffer()[kBodyRow * kScreenWidth + x] == kBodyColour) return x;
        }
        return -1;
    };
    for (const int direction : {1, -1}) {
        Playfield board = Board({"..........", "XXXXXXXXXX"});
        RunInWell([&] {
            DrawBoard(board);
            const uint8_t frame = direction > 0 ? 0 : 8;
            Lemming* lemming = AddLemming(board, 160, 8 * 22, frame);
            DrawLemming(lemming, true);
            int last = bodyLeft();
            ASSERT_GE(last, 0);
            for (int step = 0; step < 16; ++step) {
                StepLemming(lemming);
                const int now = bodyLeft();
                EXPECT_EQ(now - last, direction) << "direction " << direction << " step " << step;
                last = now;
            }
        });
    }
}

// A lemming keeps standing while one foot is over a cube; the step that takes its second
// foot off falls at once, within that step, to the next support. Inside the tick, where
// interrupts are held off, that fall is drawn without pauses.
TEST(LemmingStepTest, OneFootOverAHoleThenFallsAtOnce) {
    Playfield board = Board({"...X......", "..........", "..........", ".........."});
    // Standing on the cube of row 20, right foot out over column 4 from x = 147 on.
    struct Expect {
        uint8_t x;
        uint8_t y;
    };
    const Expect steps[] = {{147, 152}, {148, 152}, {149, 152}, {150, 152}, {151, 184}};
    RunInWell([&] {
        DrawBoard(board);
        Lemming* lemming = AddLemming(board, 146, 152, 0);
        EXPECT_EQ(lemming->y, 152);
        for (const Expect& expect : steps) {
            DisableInterrupts();
            const double before = MachineMs();
            StepLemming(lemming);
            const double after = MachineMs();
            EnableInterrupts();
            EXPECT_EQ(lemming->x, expect.x);
            EXPECT_EQ(lemming->y, expect.y) << "x " << int(expect.x);
            EXPECT_EQ(lemming->standing, 1);
            EXPECT_LT(after - before, 0.1);
        }
        EXPECT_TRUE(LemmingShown(151, 184, lemming->frame));
        EXPECT_TRUE(BoxBlack(150, 152));
    });
}

// A lemming created on solid ground does not move and is not drawn until its first step.
TEST(LemmingFallTest, CreatedOnTheGroundStaysUndrawn) {
    Playfield board = Board({"XXXXXXXXXX"});
    RunInWell([&] {
        const double before = MachineMs();
        Lemming* lemming = CreateLemming(&board, 160, 8 * 22, nullptr);
        EXPECT_LT(MachineMs() - before, 0.1);
        EXPECT_EQ(lemming->y, 8 * 22);
        EXPECT_EQ(lemming->standing, 1);
        EXPECT_LT(lemming->frame, kLemmingFrames);
        EXPECT_TRUE(BoxBlack(160, 8 * 22));
    });
}

// Removing a full row brings every lemming above it down a row with the well's picture; one
// that then finds nothing under its feet falls on; those below the row stay where they are.
TEST(LemmingRowRemovalTest, LemmingsAboveComeDownAndFallOn) {
    Playfield board = Board({
        "XXX.......",  // row 21
        "XXXXXXXXXX",  // row 22, full
        "X.........",  // row 23
    });
    RunInWell([&] {
        DrawBoard(board);
        Lemming* below = AddLemming(board, 160, 8 * 23, 0);    // on the floor
        Lemming* onLedge = AddLemming(board, 117, 8 * 20, 0);  // on row 21's cubes
        Lemming* onRow = AddLemming(board, 187, 8 * 21, 8);    // on the full row
        DrawAllLemmings(true);
        uint16_t rows = 0;
        uint16_t rockRows = 0;
        EXPECT_EQ(ClearFullRows(board, rows, rockRows), 1745);
        EXPECT_EQ(rows, 1);
        EXPECT_EQ(LemmingCount, 3);
        EXPECT_EQ(below->y, 8 * 23);
        EXPECT_EQ(onLedge->y, 8 * 21);
        EXPECT_EQ(onRow->y, 8 * 23);
        EXPECT_TRUE(LemmingShown(160, 8 * 23, 0));
        EXPECT_TRUE(LemmingShown(117, 8 * 21, 0));
        EXPECT_TRUE(LemmingShown(187, 8 * 23, 8));
        EXPECT_TRUE(BoxBlack(187, 8 * 21));
        EXPECT_TRUE(BoxBlack(187, 8 * 22));
        // It walks on from its new row.
        StepLemming(onLedge);
        EXPECT_EQ(onLedge->x, 118);
        EXPECT_EQ(onLedge->y, 8 * 21);
    });
}
