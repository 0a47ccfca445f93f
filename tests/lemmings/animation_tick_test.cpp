// SPDX-License-Identifier: GPL-2.0-or-later
// The animation tick on the timer interrupt: work on every second tick, the flame, the
// panel walker, the lemmings and the piece, the gates, and the chain to the clock.
#include "lemmings/animation_tick.h"

#include <gtest/gtest.h>

#include <vector>

#include "assets/pictures.h"
#include "game/playfield.h"
#include "gfx/frame_buffer.h"
#include "lemmings/lemmings.h"
#include "pc/cpu.h"
#include "runtime/dos_bios.h"
#include "tests/lemmings/well_fixture.h"

namespace {

// What the handler behind the tick saw on one timer interrupt.
struct TickSeen {
    uint16_t tickCount;  // before the BIOS advanced it
    uint8_t flameFrame;
    bool flameShown;  // the picture of flameFrame stands at the flame's place
    int walkerShown;  // the walker picture at its place (0..7), or -1
};

std::vector<TickSeen> Seen;
InterruptHandler BiosTimer = nullptr;

int WalkerPictureShown() {
    for (int i = 0; i < kPanelWalkerFrames; ++i) {
        if (PictureShown(kPanelWalkerX, kPanelWalkerY, LemmingPictures[i], true)) return i;
    }
    return -1;
}

// Stands between the tick and the BIOS: records, then lets the clock advance.
void BehindTheTick() {
    Seen.push_back({TickCount(), FlameFrame,
                    PictureShown(kFlameX, kFlameY, FlamePictures[FlameFrame], true),
                    WalkerPictureShown()});
    BiosTimer();
}

// The tick installed as the main program installs it, with the recorder behind it.
void InstallTick() {
    Seen.clear();
    BiosTimer = GetVector(kTimerVector);
    OldTimerVector = BehindTheTick;
    SetVector(kTimerVector, AnimationTick);
}

void RunTicks(uint16_t ticks) {
    const uint16_t start = TickCount();
    while (TicksBetween(start, TickCount()) < ticks) WaitForInterrupt();
}

bool Worked(size_t i) {
    return i > 0 && Seen[i].flameFrame != Seen[i - 1].flameFrame;
}

// A piece standing over row 20, columns 2..5.
void PlacePiece() {
    CurrentPiece.kind = 4;
    for (uint8_t i = 0; i < kPieceCells; ++i) CurrentPiece.cells[i] = PieceShapes[4][i];
    CurrentPiece.column = 4;
    CurrentPiece.row = 20;
}

bool PieceShown() {
    for (const CellOffset& cell : CurrentPiece.cells) {
        const int x = kWellLeft + 9 * (CurrentPiece.column + cell.dx);
        const int y = 8 * (CurrentPiece.row + cell.dy);
        if (FrameBuffer()[y * kScreenWidth + x] != CurrentPiece.kind + 1) return false;
        if (FrameBuffer()[(y + 3) * kScreenWidth + x + 4] != CurrentPiece.kind + 9) return false;
    }
    return true;
}

}  // namespace

// The tick works when the count it finds (before this tick's increment) is odd: about 9.1
// times a second. Every tick reaches the BIOS, so the clock keeps time.
TEST(AnimationTickTest, WorksOnOddTicksOnly) {
    RunInWell([] {
        AnimationEnabled = 1;
        InstallTick();
        RunTicks(40);
        ASSERT_GE(Seen.size(), 40u);
        for (size_t i = 1; i < Seen.size(); ++i) {
            EXPECT_EQ(Seen[i].tickCount, uint16_t(Seen[i - 1].tickCount + 1));
            EXPECT_EQ(Worked(i), (Seen[i].tickCount & 1) == 1) << "tick " << Seen[i].tickCount;
        }
    });
}

// The flame changes on every work tick, never to the picture it showed last, and in time
// shows all five.
TEST(AnimationTickTest, FlameNeverShowsTheSamePictureTwice) {
    RunInWell([] {
        AnimationEnabled = 1;
        InstallTick();
        RunTicks(400);
        std::vector<uint8_t> shown;
        for (size_t i = 0; i < Seen.size(); ++i) {
            if (!(Seen[i].tickCount & 1)) continue;
            EXPECT_TRUE(Seen[i].flameShown) << "tick " << Seen[i].tickCount;
            shown.push_back(Seen[i].flameFrame);
        }
        ASSERT_GE(shown.size(), 190u);
        int count[kFlameFrames] = {};
        for (size_t i = 0; i < shown.size(); ++i) {
            ASSERT_LT(shown[i], kFlameFrames);
            ++count[shown[i]];
            if (i > 0) {
                EXPECT_NE(shown[i], shown[i - 1]) << "work tick " << i;
            }
        }
        for (int frame = 0; frame < kFlameFrames; ++frame) EXPECT_GT(count[frame], 20) << frame;
    });
}

// The walker of the Task-mode panel shows the right-facing walk pictures 0, 1, ..., 7, 0, ...
// on consecutive work ticks; with PanelWalkerFrame 0 nothing is drawn there.
TEST(AnimationTickTest, PanelWalkerCyclesThroughItsEightPictures) {
    RunInWell([] {
        AnimationEnabled = 1;
        InstallTick();
        RunTicks(10);
        for (const TickSeen& seen : Seen) EXPECT_EQ(seen.walkerShown, -1);
        PanelWalkerFrame = 1;
        Seen.clear();
        RunTicks(40);
        std::vector<int> pictures;
        for (const TickSeen& seen : Seen) {
            if (seen.tickCount & 1) pictures.push_back(seen.walkerShown);
        }
        ASSERT_GE(pictures.size(), 19u);
        for (size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(pictures[i], int(i % 8)) << i;
        EXPECT_GE(PanelWalkerFrame, 1);
        EXPECT_LE(PanelWalkerFrame, 8);
    });
}

// With AnimationEnabled's bit 0 clear, or a tick already at work, nothing on the screen
// changes, yet every tick reaches the BIOS.
TEST(AnimationTickTest, GatedOffDrawsNothingWhileTheClockRuns) {
    struct Case {
        uint8_t enabled;
        uint8_t busy;
    };
    for (const Case c : {Case{0, 0}, Case{2, 0}, Case{1, 1}}) {
        Playfield board = Board({"XXXXXXXXXX"});
        RunInWell([&] {
            PaintPattern();
            Lemming* lemming = AddLemming(board, 150, 8 * 22, 0);
            DrawAllLemmings(true);
            PlacePiece();
            PieceRedrawEnabled = 1;
            PanelWalkerFrame = 1;
            AnimationEnabled = c.enabled;
            TickBusy = c.busy;
            const std::vector<uint8_t> before = ScreenCopy();
            InstallTick();
            const uint16_t start = TickCount();
            RunTicks(30);
            EXPECT_EQ(TicksBetween(start, TickCount()), 30);
            EXPECT_GE(Seen.size(), 30u);
            EXPECT_TRUE(ScreenCopy() == before) << int(c.enabled) << " " << int(c.busy);
            EXPECT_EQ(lemming->x, 150);
            EXPECT_EQ(PanelWalkerFrame, 1);
            EXPECT_EQ(FlameFrame, 0);
        });
    }
}

// With LemmingCount at 0 and lemmings in the list (a pause, a row removal) the lemmings
// stand still and the piece is not redrawn, while the flame flickers on. Once the count is
// back they walk about nine pixels a second, and the piece is drawn over them.
TEST(AnimationTickTest, LemmingsFrozenWhileTheCountIsZero) {
    Playfield board = Board({"XXXXXXXXXX"});
    RunInWell([&] {
        DrawBoard(board);
        Lemming* right = AddLemming(board, 120, 8 * 22, 0);
        Lemming* left = AddLemming(board, 190, 8 * 22, 8 + 4);
        DrawAllLemmings(true);
        PlacePiece();
        PieceRedrawEnabled = 1;
        AnimationEnabled = 1;
        const uint8_t saved = LemmingCount;
        LemmingCount = 0;
        InstallTick();
        RunTicks(20);
        EXPECT_EQ(right->x, 120);
        EXPECT_EQ(right->frame, 0);
        EXPECT_EQ(left->x, 190);
        EXPECT_FALSE(PieceShown());
        int flickers = 0;
        for (size_t i = 0; i < Seen.size(); ++i) flickers += Worked(i);
        EXPECT_GE(flickers, 9);

        LemmingCount = saved;
        Seen.clear();
        RunTicks(91);  // five seconds
        int workTicks = 0;
        for (const TickSeen& seen : Seen) workTicks += seen.tickCount & 1;
        EXPECT_NEAR(workTicks, 45.5, 1.0);
        EXPECT_EQ(right->x, 120 + workTicks);
        EXPECT_EQ(left->x, 190 - workTicks);
        EXPECT_EQ(right->frame, workTicks % 8);
        EXPECT_TRUE(LemmingShown(right->x, right->y, right->frame));
        EXPECT_TRUE(PieceShown());
    });
}

// A lemming the tick walks off a ledge lands within the same tick, and the clock does not
// lose the tick for it.
TEST(AnimationTickTest, FallInsideTheTickKeepsTheClock) {
    Playfield board =
        Board({"XXXX......", "..........", "..........", "..........", "..........", "..........",
               "..........", "..........", "..........", "..........", "..........", ".........."});
    RunInWell([&] {
        DrawBoard(board);
        Lemming* lemming = AddLemming(board, 150, 8 * 11, 0);  // on row 12's cubes
        AnimationEnabled = 1;
        InstallTick();
        RunTicks(1);
        const double start = MachineMs();
        RunTicks(4);
        const double tickMs = 65536 * 1000.0 / 1193182;
        EXPECT_NEAR(MachineMs() - start, 4 * tickMs, 1.0);
        EXPECT_EQ(lemming->y, 8 * 23);
        EXPECT_EQ(lemming->standing, 1);
    });
}
