// SPDX-License-Identifier: GPL-2.0-or-later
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
#include "frontend/game_loop.h"
#include "game/keyboard_handler.h"
#include "game/random.h"
#include "game/score_events.h"
#include "gfx/frame_buffer.h"
#include "gfx/video.h"
#include "lemmings/animation_tick.h"
#include "lemmings/lemmings.h"
#include "pc/cpu.h"
#include "pc/host_api/host_io.h"
#include "runtime/dos_bios.h"
#include "tests/lemmings/well_fixture.h"
#include "tests/support/game_player.h"
#include "tests/support/program_start.h"
#include "tests/support/screen_checks.h"

namespace {

constexpr uint8_t kScanEsc = 0x01;

struct GameSettings {
    uint8_t level;
    uint8_t height;
    bool exhaustHeap;  // leave no memory for any lemming record
    GameMode mode = kGameKill;
};

// One game and what it left.
struct GameRun {
    GameSettings settings;
    ScoreEntry entry = {};  // filled in as the game goes
    bool lemmingsLeft = false;
    int thermometerRed = 0;  // red pixels in the thermometer's column after the game
};

// What the menu does around one game: the screen with its side panel, the splat buffer,
// the tick on the timer interrupt, then the game.
int PlayGame(GameRun& run) {
    LemmingList = nullptr;
    LemmingCount = 0;
    SeedRandom(12345);
    EnterGraphicsMode();
    DrawPicture(209, 3, 1, SidePanelPicture);
    SetPalette(GamePalette);
    StartGameHooks();
    AnimationEnabled = 1;
    if (run.settings.exhaustHeap) {
        while (FarAlloc(16)) {
        }
    }
    run.entry = ScoreEntry{};
    std::strcpy(run.entry.name, "Bot");
    GameLoop(run.entry, run.settings.mode, run.settings.level, run.settings.height);
    run.lemmingsLeft = LemmingList != nullptr || LemmingCount != 0;
    run.thermometerRed = 0;
    for (int y = 13; y <= 114; ++y) {
        for (int x = 220; x <= 223; ++x) run.thermometerRed += ScreenPixel(x, y) == 40;
    }
    StopGameHooks();
    return 0;
}

// Plays the game of `run` on the machine with `events`, stopped after `stopAfterMs`.
int RunGame(GameRun& run, const std::vector<ScriptEvent>& events, uint32_t stopAfterMs) {
    return RunTestProgram([&run] { return PlayGame(run); }, events, stopAfterMs);
}

// --- A simple player: every piece goes where it leaves the lowest, smoothest well ----------

constexpr double kHoldMs = 30;

// Taps the turns and moves that bring the falling piece to its best place in `board`, 70 ms
// apart from 20 ms on; returns when a next tap would go.
double TapToBestPlace(KeyTaps& keys, const Playfield& board, double now) {
    const Placement placement = ChoosePlacement(WellOf(board), CurrentPiece.cells, 1);
    double at = now + 20;
    for (uint8_t code : PlacementKeys(placement, CurrentPiece.column)) {
        keys.Tap(at, code, kHoldMs);
        at += 70;
    }
    return at;
}

// Watches the game every 20 ms of machine time.
struct Watcher {
    const ScoreEntry* entry = nullptr;  // the game's
    const Playfield* board = nullptr;   // the game's board, as its lemmings know it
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

    void Tap(double atMs, uint8_t code) { keys.Tap(atMs, code, kHoldMs); }

    void SendDueKeys(double now) {
        for (uint8_t code : keys.SendDue(now)) {
            if (code == kScanSpace) dropSentAt = now;
        }
    }

    // Turns and moves the new piece to its place, then drops it with one press of Space
    // (held for less than the keyboard's repeat delay, so the next piece is not dropped).
    void PlanPiece(double now) {
        if (!board) return;
        Tap(TapToBestPlace(keys, *board, now) + 30, kScanSpace);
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
        if (entry->lines != lastLines) {
            lastLines = entry->lines;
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

// `watcher` looks at the game of `run`.
std::vector<ScriptEvent> WatchEvery20Ms(Watcher& watcher, const GameRun& run, uint32_t untilMs) {
    watcher.entry = &run.entry;
    std::vector<ScriptEvent> events;
    for (uint32_t ms = 20; ms < untilMs; ms += 20) {
        events.push_back(At(ms, [&watcher, ms] { watcher.Look(ms); }));
    }
    for (uint32_t ms = 500; ms < 4000; ms += 500) {
        events.push_back(At(
            ms, [&watcher, ms] { watcher.Shot(std::string(1, 't').append(std::to_string(ms))); }));
    }
    return events;
}

}  // namespace

// A Kill game from a height of 12: twelve lemmings drop in at the start, cleared rows bring
// more, locked pieces crush some, and the dead are counted in the entry. The game ends with
// the well emptied of lemmings.
TEST(LemmingGameTest, LemmingsComeWalkDieAndAreCounted) {
    GameRun run = {{0, 12, false}};
    Watcher watcher;
    const int status = RunGame(run, WatchEvery20Ms(watcher, run, 400000), 420000);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(watcher.lemmingsAfterStart, 12);
    EXPECT_TRUE(watcher.lemmingsAdded);
    EXPECT_GT(run.entry.lines, 0);
    EXPECT_GT(run.entry.killed, watcher.lemmingsAfterStart);  // more than there were at first
    EXPECT_GT(watcher.splats, 0);
    EXPECT_LE(watcher.maxLemmings, kMaxLemmings);
    EXPECT_FALSE(run.lemmingsLeft);
}

// Without memory for a single record the game still runs to its end; no lemming is ever
// linked or counted, and none is killed.
TEST(LemmingGameTest, GameRunsWithoutMemoryForLemmings) {
    GameRun run = {{5, 10, true}};
    Watcher watcher;
    const int status = RunGame(run, WatchEvery20Ms(watcher, run, 200000), 220000);
    EXPECT_EQ(status, 0);
    EXPECT_GE(watcher.firstPieceMs, 0);
    EXPECT_EQ(watcher.maxLemmings, 0);
    EXPECT_EQ(watcher.board, nullptr);
    EXPECT_EQ(run.entry.killed, 0);
    EXPECT_FALSE(run.lemmingsLeft);
}

// From a starting height of 23 the game starts with 20 lemmings, the most there can be; the
// lemmings left at the end are removed without being counted as killed, and the thermometer
// that the menu keeps shows none.
TEST(LemmingGameTest, TwentyAtMostAndNoneLeftAfterTheGame) {
    GameRun run = {{0, 23, false}};
    Watcher watcher;
    std::vector<ScriptEvent> events = WatchEvery20Ms(watcher, run, 8000);
    events.push_back(KeyDown(6000, "Esc"));
    events.push_back(KeyUp(6030, "Esc"));
    events.push_back(KeyDown(7000, "Space"));
    events.push_back(KeyUp(7030, "Space"));
    const int status = RunGame(run, events, 20000);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(watcher.maxLemmings, kMaxLemmings);
    EXPECT_EQ(run.entry.killed, 0);
    EXPECT_FALSE(run.lemmingsLeft);
    EXPECT_EQ(run.thermometerRed, 0);
}

namespace {

struct Spot {
    uint8_t x, y, frame;
    bool operator==(const Spot& other) const {
        return x == other.x && y == other.y && frame == other.frame;
    }
};

std::vector<Spot> LemmingSpots() {
    std::vector<Spot> spots;
    for (const Lemming* lemming = LemmingList; lemming; lemming = lemming->next) {
        spots.push_back({lemming->x, lemming->y, lemming->frame});
    }
    return spots;
}

struct PauseWatch {
    uint8_t countBefore = 0;
    std::vector<uint8_t> countsDuring;
    std::vector<Spot> spotsPaused, spotsLater, spotsAfter;
    uint8_t countAfter = 0;
    uint8_t rowPaused = 0, rowLater = 0;
};

}  // namespace

// While the game is paused the lemmings stand still: their count reads 0 for the animation
// tick and comes back whole when the pause ends, and then they walk on. Before any line is
// cleared a pause costs nothing.
TEST(LemmingGameTest, APauseFreezesTheLemmingsAndGivesTheirCountBack) {
    GameRun run = {{0, 8, false}};
    PauseWatch paused;
    std::vector<ScriptEvent> events;
    events.push_back(At(2900, [&] { paused.countBefore = LemmingCount; }));
    events.push_back(KeyDown(3000, "Backspace"));
    events.push_back(KeyUp(3030, "Backspace"));
    for (uint32_t ms = 3100; ms < 6000; ms += 100) {
        events.push_back(At(ms, [&] { paused.countsDuring.push_back(LemmingCount); }));
    }
    events.push_back(At(3200, [&] {
        paused.spotsPaused = LemmingSpots();
        paused.rowPaused = CurrentPiece.row;
    }));
    events.push_back(At(5900, [&] {
        paused.spotsLater = LemmingSpots();
        paused.rowLater = CurrentPiece.row;
    }));
    events.push_back(KeyDown(6000, "Backspace"));
    events.push_back(KeyUp(6030, "Backspace"));
    events.push_back(At(7000, [&] {
        paused.countAfter = LemmingCount;
        paused.spotsAfter = LemmingSpots();
    }));
    events.push_back(KeyDown(7100, "Esc"));
    events.push_back(KeyUp(7130, "Esc"));
    ASSERT_EQ(RunGame(run, events, 30000), 0);
    EXPECT_EQ(paused.countBefore, 8);
    for (uint8_t count : paused.countsDuring) EXPECT_EQ(count, 0);
    ASSERT_EQ(paused.spotsPaused.size(), 8u);
    EXPECT_EQ(paused.spotsLater, paused.spotsPaused);
    EXPECT_EQ(paused.rowLater, paused.rowPaused);
    EXPECT_EQ(paused.countAfter, 8);
    ASSERT_EQ(paused.spotsAfter.size(), 8u);
    EXPECT_NE(paused.spotsAfter, paused.spotsPaused);
    EXPECT_EQ(ReadScore(run.entry), StartBonus(0, 8));
    EXPECT_EQ(run.entry.lines, 0);
}

namespace {

// The lowest row a piece of this shape reaches when it falls from `row` in `column`.
uint8_t LandingRow(const Playfield& board, const PieceShape& cells, uint8_t column, uint8_t row) {
    while (PieceFits(column, int16_t(row + 1), cells, board)) ++row;
    return row;
}

// Keeps the books of a game piece by piece. While a piece falls (its redraw gate open) the
// score, the kills, the lines and the lemmings stand still unless the drop key is held; when
// the board has changed and the next piece falls, the difference must be what the lock of
// the last one earned: the drop steps, the crushed lemmings, the rest row with the lemmings
// left, the rows, and a new lemming per row while fewer than 20 are out, else the full house.
struct Ledger {
    const ScoreEntry* entry = nullptr;  // the game's
    GameMode mode = kGameKill;
    uint8_t level = 0;
    int quitAfterPieces = 80;
    Playfield* board = nullptr;
    KeyTaps keys;

    bool falling = false;  // a piece has been seen and not yet booked
    Playfield boardAtStart = {};
    Piece last = {};
    int32_t score = 0;  // when the piece was first seen
    uint16_t killed = 0;
    uint16_t lines = 0;
    uint8_t lemmings = 0;
    int dropRow = -1;  // the row the piece was in when the drop key went down
    uint8_t landingRow = 0;
    bool quitting = false;

    int pieces = 0;
    int crushes = 0;
    int fullHouses = 0;
    int drops = 0;
    int mismatches = 0;

    void Tap(double atMs, uint8_t code) { keys.Tap(atMs, code, kHoldMs); }

    void SendDueKeys(double now) {
        keys.SendDue(now, [this](uint8_t code, bool pressed) {
            // A press comes only while the piece it was meant for is falling.
            if (pressed && !PieceFalling()) return false;
            if (code == kScanSpace && pressed) {
                // The fall step under way ends with the key held, and so does every step
                // down to the landing row.
                dropRow = CurrentPiece.row;
                landingRow =
                    LandingRow(*board, CurrentPiece.cells, CurrentPiece.column, CurrentPiece.row);
                // A drop that will clear rows finds the well full of lemmings.
                if (WillClearRows()) FillWell();
            }
            return true;
        });
    }

    // Lemmings dropped into the well away from the columns the piece is about to land in, until
    // 20 are out, so that the rows it clears find the well full.
    void FillWell() {
        bool near[kWellColumns] = {};
        for (const CellOffset& cell : CurrentPiece.cells) {
            const int c = CurrentPiece.column + cell.dx;
            for (int n = c - 1; n <= c + 1; ++n) {
                if (n >= 0 && n < kWellColumns) near[n] = true;
            }
        }
        // As inside an interrupt handler: the lemmings land at once, and nothing else runs.
        DisableInterrupts();
        for (int c = 0; LemmingCount < kMaxLemmings; c = (c + 1) % kWellColumns) {
            if (near[c]) continue;
            Lemming* lemming =
                CreateLemming(board, uint8_t(kWellLeft + kCellWidth * c + 2), 0, LemmingList);
            if (!lemming) break;
            LemmingList = lemming;
            ++LemmingCount;
        }
        EnableInterrupts();
        lemmings = LemmingCount;
    }

    bool WillClearRows() const {
        Well well = WellOf(*board);
        return LockAndClear(well, CurrentPiece.cells, CurrentPiece.column, landingRow) > 0;
    }

    // Every second piece is dropped once it is in place; the others fall at the level's pace.
    void PlanPiece(double now) {
        const double at = TapToBestPlace(keys, *board, now);
        if (pieces % 2) Tap(at + 30, kScanSpace);
    }

    // What the lock of the last piece earned, and the lemmings it left (-1: not known).
    void Book(int32_t scoreNow, uint16_t killedNow, uint16_t linesNow, int lemmingsNow) {
        ++pieces;
        const uint8_t rest = dropRow >= 0 ? landingRow : last.row;
        const uint8_t crushed = uint8_t(killedNow - killed);
        const uint16_t rows = uint16_t(linesNow - lines);
        int32_t expected = score;
        if (dropRow >= 0) {
            expected += (rest - dropRow + 1) * DropPoints(level, lemmings);
            ++drops;
        }
        int count = lemmings - crushed;
        if (crushed > 0) {
            expected += CrushPoints(mode, crushed, false);
            ++crushes;
        }
        expected += RestPoints(rest, uint8_t(count), level);
        if (rows > 0) expected += 1745 << (rows - 1);
        for (int k = rows; k >= 1; --k) {
            if (count < kMaxLemmings) {
                ++count;
            } else {
                expected += FullHousePoints(mode, level, uint8_t(k));
                ++fullHouses;
            }
        }
        if (scoreNow != expected || (lemmingsNow >= 0 && lemmingsNow != count)) {
            ++mismatches;
            ADD_FAILURE() << "piece " << pieces << ": score " << scoreNow << ", expected "
                          << expected << "; lemmings " << lemmingsNow << ", expected " << count
                          << " (rest row " << int(rest) << ", dropped from " << dropRow
                          << ", crushed " << int(crushed) << ", rows " << rows << ", level "
                          << int(level) << ")";
        }
        if (LevelRises(level, linesNow)) ++level;
    }

    void StartPiece(double now) {
        falling = true;
        boardAtStart = *board;
        last = CurrentPiece;
        score = entry->score;
        killed = entry->killed;
        lines = entry->lines;
        lemmings = LemmingCount;
        dropRow = -1;
        // Presses meant for the last piece are dropped; their releases still go out.
        keys.DropPresses();
        if (pieces >= quitAfterPieces) {
            quitting = true;
            Tap(now + 20, kScanEsc);
        } else {
            PlanPiece(now);
        }
    }

    // The game runs, a piece is drawn and falls, and it has not locked.
    bool PieceFalling() const {
        return ReadVectorTable(kKeyboardVector) == &KeyboardHandler && PieceRedrawEnabled &&
               board && (!falling || !BoardChanged());
    }

    bool BoardChanged() const {
        return !std::equal(board->cells, board->cells + kPlayfieldCells, boardAtStart.cells);
    }

    void Look(double now) {
        if (!board && LemmingList) board = LemmingList->board;
        if (board && !quitting && PieceRedrawEnabled &&
            ReadVectorTable(kKeyboardVector) == &KeyboardHandler) {
            if (!falling) {
                StartPiece(now);
            } else if (BoardChanged()) {
                Book(entry->score, entry->killed, entry->lines, LemmingCount);
                StartPiece(now);
            } else {
                last = CurrentPiece;
                if (dropRow < 0 && entry->score != score) {
                    ++mismatches;
                    ADD_FAILURE() << "the score changed while piece " << pieces + 1 << " fell";
                }
            }
        }
        SendDueKeys(now);
    }
};

struct LedgerCase {
    GameMode mode;
    uint8_t height;
};

}  // namespace

class LemmingLedgerTest : public testing::TestWithParam<LedgerCase> {};

// Crushing scores in Kill mode and costs in Alive mode, the rest row counts the lemmings
// that survived the lock, the drop bonus counts the lemmings out, and every cleared row
// brings a lemming or, with 20 out, the full house.
TEST_P(LemmingLedgerTest, EveryLockEarnsWhatItsLemmingsAndRowsAreWorth) {
    GameRun run = {{0, GetParam().height, false, GetParam().mode}};
    Ledger ledger;
    ledger.entry = &run.entry;
    ledger.mode = GetParam().mode;
    std::vector<ScriptEvent> events;
    for (uint32_t ms = 20; ms < 600000; ms += 20) {
        events.push_back(At(ms, [&ledger, ms] { ledger.Look(ms); }));
    }
    ASSERT_EQ(RunGame(run, events, 620000), 0);
    ScoreEntry& entry = run.entry;
    if (ledger.quitting) {
        // The piece falling at the quit is neither locked nor scored.
        EXPECT_EQ(ReadScore(entry), ledger.score);
        EXPECT_EQ(entry.killed, ledger.killed);
        EXPECT_EQ(entry.lines, ledger.lines);
    } else {
        ledger.Book(ReadScore(entry), entry.killed, entry.lines, -1);
    }
    EXPECT_EQ(ledger.mismatches, 0);
    EXPECT_GE(ledger.pieces, 30);
    EXPECT_GT(ledger.crushes, 0);
    EXPECT_GT(ledger.drops, 0);
    EXPECT_GT(ledger.fullHouses, 0);
    EXPECT_FALSE(run.lemmingsLeft);
}

INSTANTIATE_TEST_SUITE_P(KillAndAlive, LemmingLedgerTest,
                         testing::Values(LedgerCase{kGameKill, 10}, LedgerCase{kGameAlive, 20}),
                         [](const testing::TestParamInfo<LedgerCase>& param) {
                             return std::string(param.param.mode == kGameKill ? "Kill" : "Alive") +
                                    std::to_string(param.param.height);
                         });
