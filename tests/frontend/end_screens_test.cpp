// SPDX-License-Identifier: GPL-2.0-or-later
// The game-over picture and the high-score table after a game stand their full time, or
// until a key pressed after they appeared: the repeats of the drop key held through the
// top-out end neither.
#include <gtest/gtest.h>

#include <vector>

#include "assets/pictures.h"
#include "frontend/main_menu.h"
#include "frontend/main_program.h"
#include "game/game_mode.h"
#include "game/keyboard_handler.h"
#include "pc/cpu.h"
#include "pc/host_api/host_io.h"
#include "tests/frontend/menu_fixture.h"
#include "tests/support/screen_checks.h"

namespace {

using EndScreensTest = FrontendTest;

constexpr uint32_t kLookEveryMs = 20;
constexpr uint32_t kGameStartMs = 2000;
constexpr uint32_t kHoldFromMs = 3500;  // the first piece falls
constexpr uint32_t kQuitMs = 70000;

// When each of the two screens was first and last seen, the first time it came.
struct Seen {
    double from = -1;
    double to = -1;
    bool gone = false;

    void Look(bool shown) {
        gone = gone || (from >= 0 && !shown);
        if (!shown || gone) return;
        if (from < 0) from = MachineMs();
        to = MachineMs();
    }
    double Ms() const { return to - from; }
};

struct EndScreens {
    Seen gameOver;
    Seen table;
};

void WriteHeightTwentyFile() {
    ScoreFile image;
    SetDefaultScoreFile(image);
    image.mode = kGameKill;
    image.height = 20;
    WriteFileBytes(kScoreFileName, SealedScoreFile(image));
}

int RunQuietly(const std::vector<ScriptEvent>& events) {
    testing::internal::CaptureStdout();  // the exit report
    const int status = RunTestProgram(KwadoxMain, events);
    testing::internal::GetCapturedStdout();
    return status;
}

// A Kill game at height 20 from the menu, left alone until it tops out; the drop key is held
// from the first piece until `releaseMs` (none when 0), then the menu is quit.
EndScreens PlayToTheMenu(uint32_t releaseMs) {
    WriteHeightTwentyFile();
    EndScreens seen = {};
    std::vector<ScriptEvent> events;
    Press(events, 1000, "Space");  // past the title
    Press(events, kGameStartMs, "Enter");
    if (releaseMs != 0) {
        events.push_back(KeyDown(kHoldFromMs, "Space"));
        events.push_back(KeyUp(releaseMs, "Space"));
    }
    for (uint32_t at = kGameStartMs; at < kQuitMs; at += kLookEveryMs) {
        events.push_back(At(at, [&] {
            seen.gameOver.Look(PictureShown(120, 67, GameOverPicture));
            seen.table.Look(PictureShown(15, 7, HighScoresTitlePicture));
        }));
    }
    Press(events, kQuitMs, "Esc");
    EXPECT_EQ(RunQuietly(events), 0);
    return seen;
}

TEST_F(EndScreensTest, ADropKeyHeldThroughTheTopOutEndsNeitherThePictureNorTheTable) {
    const EndScreens alone = PlayToTheMenu(0);
    const EndScreens held = PlayToTheMenu(16000);
    // About 10 s of picture and 30 s of table, each with its fade.
    for (const EndScreens* run : {&alone, &held}) {
        EXPECT_GT(run->gameOver.Ms(), 9800);
        EXPECT_LT(run->gameOver.Ms(), 12000);
        EXPECT_GT(run->table.Ms(), 29800);
        EXPECT_LT(run->table.Ms(), 32000);
    }
    EXPECT_NEAR(held.gameOver.Ms(), alone.gameOver.Ms(), 100);
    EXPECT_NEAR(held.table.Ms(), alone.table.Ms(), 100);
    EXPECT_LT(held.gameOver.from, 16000) << "the key was let go before the game ended";
}

// Presses Enter once, `afterMs` into a screen, and lets it go `holdMs` later.
struct EnterPress {
    double afterMs;
    double holdMs;
    double downAt = -1;
    bool done = false;

    void Look(const Seen& screen, bool shown) {
        constexpr uint8_t kEnter = 0x1C;
        if (!done && downAt < 0 && shown && MachineMs() - screen.from >= afterMs) {
            PostKey(kEnter, false, true, 0);
            downAt = MachineMs();
        }
        if (downAt >= 0 && MachineMs() - downAt >= holdMs) {
            PostKey(kEnter, false, false, 0);
            downAt = -1;
            done = true;
        }
    }
};

// With the drop key still held, Enter pressed 2 s into each screen ends it at once. The
// Enter that ends the table is held on into the menu: its repeats do not start a game.
TEST_F(EndScreensTest, AKeyPressedOnEachScreenEndsItWhileTheDropKeyIsStillHeld) {
    constexpr double kPressAfterMs = 2000;
    WriteHeightTwentyFile();
    EndScreens seen;
    EnterPress onGameOver{kPressAfterMs, 30}, onTable{kPressAfterMs, 2000};
    int gamesAfterTable;
    seen = {};
    onGameOver = {kPressAfterMs, 30};
    onTable = {kPressAfterMs, 2000};
    gamesAfterTable = 0;
    std::vector<ScriptEvent> events;
    Press(events, 1000, "Space");  // past the title
    Press(events, kGameStartMs, "Enter");
    events.push_back(KeyDown(kHoldFromMs, "Space"));
    for (uint32_t at = kGameStartMs; at < kQuitMs; at += kLookEveryMs) {
        events.push_back(At(at, [&] {
            const bool gameOver = PictureShown(120, 67, GameOverPicture);
            const bool table = PictureShown(15, 7, HighScoresTitlePicture);
            seen.gameOver.Look(gameOver);
            seen.table.Look(table);
            onGameOver.Look(seen.gameOver, gameOver);
            onTable.Look(seen.table, table);
            if (seen.table.from >= 0 && ReadVectorTable(9) == &KeyboardHandler) ++gamesAfterTable;
        }));
    }
    events.push_back(KeyUp(kQuitMs - 1000, "Space"));
    Press(events, kQuitMs, "Esc");
    EXPECT_EQ(RunQuietly(events), 0);
    // Each screen also stays in the frame buffer while it fades out.
    EXPECT_NEAR(seen.gameOver.Ms(), kPressAfterMs + 300, 300);
    EXPECT_NEAR(seen.table.Ms(), kPressAfterMs + 300, 300);
    EXPECT_EQ(ShowingHighScores, 0) << "back on the menu";
    EXPECT_EQ(gamesAfterTable, 0) << "the held Enter started a game";
}

}  // namespace
