// Whole Kill games on the headless virtual PC with the animation tick installed: lemmings
// dropped in at the start and for cleared rows, walking, crushed and counted, and a game
// that runs without memory for any lemming.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "assets/palette.h"
#include "assets/pictures.h"
#include "game/game_loop.h"
#include "gfx/frame_buffer.h"
#include "gfx/video.h"
#include "lemmings/animation_tick.h"
#include "lemmings/lemmings.h"
#include "platform/dos_bios.h"
#include "platform/pc/host_io.h"
#include "tests/lemmings/well_fixture.h"
#include "tests/support/game_player.h"

namespace {

constexpr uint8_t kTimerVector = 8;

struct GameSettings {
    uint8_t level;
    uint8_t height;
    bool exhaustHeap;  // leave no memory for any lemming record
};

GameSettings Settings;
ScoreEntry Entry;
bool LemmingsLeft;

// What the menu does around one game: the screen with its side panel, the splat buffer,
// the tick on the timer interrupt, then the game.
int GameProgram() {
    LemmingList = nullptr;
    LemmingCount = 0;
    SeedRandom(12345);
    EnterGraphicsMode();
    DrawPicture(209, 3, 1, SidePanelPicture);
    SetPalette(GamePalette);
    SplatBackground = FarAlloc(kSplatBackgroundSize);
    OldTimerVector = GetVector(kTimerVector);
    SetVector(kTimerVector, AnimationTick);
    AnimationEnabled = 1;
    if (Settings.exhaustHeap) {
        while (FarAlloc(16)) {
        }
    }
    Entry = ScoreEntry{};
    std::strcpy(Entry.name, "Bot");
    GameLoop(Entry, kGameKill, Settings.level, Settings.height);
    LemmingsLeft = LemmingList != nullptr || LemmingCount != 0;
    SetVector(kTimerVector, OldTimerVector);
    return 0;
}

// --- A simple player: every piece goes where it leaves the lowest, smoothest well ----------

// Watches the game every 20 ms of machine time.
struct Watcher {
    const Playfield* board = nullptr;  // the game's board, as its lemmings know it
    KeyTaps keys;
    bool needPlan = true;    // the next piece seen falling is a new one
    double dropSentAt = -1;  // when the last drop press went out
    int maxLemmings = 0;
    int lemmingsAfterStart = 0;
    int lastCount = 0;
    bool lemmingsAdded = false;  // the count rose after the start
    int splats = 0;
    bool inSplat = false;
    uint16_t lastLines = 0;
    int shots = 0;
    double firstPieceMs = -1;

    void Tap(double atMs, uint8_t code) { keys.Tap(atMs, code, 30); }

    void SendDueKeys(double now) {
        for (uint8_t code : keys.SendDue(now)) {
            if (code == kScanSpace) dropSentAt = now;
        }
    }

    // Turns and moves the new piece to its place, then drops it with one press of Space
    // (held for less than the keyboard's repeat delay, so the next piece is not dropped).
    void PlanPiece(double now) {
        if (!board) return;
        Well well;
        std::copy(board->cells, board->cells + kPlayfieldCells, well.begin());
        const Placement placement = ChoosePlacement(well, CurrentPiece.cells, 1);
        double at = now + 20;
        for (uint8_t code : PlacementKeys(placement, CurrentPiece.column)) {
            Tap(at, code);
            at += 70;
        }
        Tap(at + 30, kScanSpace);
    }

    void Shot(const std::string& what) {
        char name[64];
        std::snprintf(name, sizeof name, "game_%03d_%s", shots++, what.c_str());
        SaveShot(TestDisplay(), name);
    }

    void Look(double now) {
        if (!board && LemmingList) board = LemmingList->board;
        maxLemmings = std::max<int>(maxLemmings, LemmingCount);
        if (firstPieceMs < 0 && PieceRedrawEnabled) {
            firstPieceMs = now;
            lemmingsAfterStart = LemmingCount;
            Shot("start");
        }
        if (firstPieceMs >= 0 && LemmingCount > lastCount) lemmingsAdded = true;
        lastCount = LemmingCount;
        bool dying = false;
        for (const Lemming* lemming = LemmingList; lemming; lemming = lemming->next) {
            dying = dying || !lemming->standing;
        }
        if (dying && !inSplat) {
            ++splats;
            if (splats <= 3) Shot("splat");
        }
        inSplat = dying;
        if (Entry.lines != lastLines) {
            lastLines = Entry.lines;
            if (lastLines <= 6) Shot("rows");
        }
        if (dropSentAt >= 0 && now > dropSentAt) {
            needPlan = true;
            dropSentAt = -1;
        }
        if (needPlan && PieceRedrawEnabled) {
            needPlan = false;
            PlanPiece(now);
        }
        SendDueKeys(now);
    }
};

Watcher* Watching = nullptr;

std::vector<ScriptEvent> WatchEvery20Ms(Watcher& watcher, uint32_t untilMs) {
    Watching = &watcher;
    std::vector<ScriptEvent> events;
    for (uint32_t ms = 20; ms < untilMs; ms += 20) {
        events.push_back(At(ms, [ms] { Watching->Look(ms); }));
    }
    for (uint32_t ms = 500; ms < 4000; ms += 500) {
        events.push_back(
            At(ms, [ms] { Watching->Shot(std::string(1, 't').append(std::to_string(ms))); }));
    }
    return events;
}

}  // namespace

// A Kill game from a height of 12: twelve lemmings drop in at the start, cleared rows bring
// more, locked pieces crush some, and the dead are counted in the entry. The game ends with
// the well emptied of lemmings.
TEST(LemmingGameTest, LemmingsComeWalkDieAndAreCounted) {
    Settings = {0, 12, false};
    Watcher watcher;
    const int status = RunTestProgram(GameProgram, WatchEvery20Ms(watcher, 400000), 420000);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(watcher.lemmingsAfterStart, 12);
    EXPECT_TRUE(watcher.lemmingsAdded);
    EXPECT_GT(Entry.lines, 0);
    EXPECT_GT(Entry.killed, watcher.lemmingsAfterStart);  // more than there were at first
    EXPECT_GT(watcher.splats, 0);
    EXPECT_LE(watcher.maxLemmings, kMaxLemmings);
    EXPECT_FALSE(LemmingsLeft);
}

// Without memory for a single record the game still runs to its end; no lemming is ever
// linked or counted, and none is killed.
TEST(LemmingGameTest, GameRunsWithoutMemoryForLemmings) {
    Settings = {5, 10, true};
    Watcher watcher;
    std::vector<ScriptEvent> events = WatchEvery20Ms(watcher, 200000);
    const int status = RunTestProgram(GameProgram, events, 220000);
    EXPECT_EQ(status, 0);
    EXPECT_GE(watcher.firstPieceMs, 0);
    EXPECT_EQ(watcher.maxLemmings, 0);
    EXPECT_EQ(watcher.board, nullptr);
    EXPECT_EQ(Entry.killed, 0);
    EXPECT_FALSE(LemmingsLeft);
}

// From a starting height of 23 the game starts with 20 lemmings, the most there can be; the
// lemmings left at the end are removed without being counted as killed.
TEST(LemmingGameTest, TwentyAtMostAndNoneLeftAfterTheGame) {
    Settings = {0, 23, false};
    Watcher watcher;
    std::vector<ScriptEvent> events = WatchEvery20Ms(watcher, 8000);
    events.push_back(KeyDown(6000, "Esc"));
    events.push_back(KeyUp(6030, "Esc"));
    events.push_back(KeyDown(7000, "Space"));
    events.push_back(KeyUp(7030, "Space"));
    const int status = RunTestProgram(GameProgram, events, 20000);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(watcher.maxLemmings, kMaxLemmings);
    EXPECT_EQ(Entry.killed, 0);
    EXPECT_FALSE(LemmingsLeft);
}
