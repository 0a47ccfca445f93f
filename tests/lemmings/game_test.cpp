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

namespace {

constexpr uint8_t kTimerVector = 8;
constexpr uint8_t kScanUp = 0x48, kScanLeft = 0x4B, kScanRight = 0x4D, kScanSpace = 0x39;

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

// Screenshots for people to look at, as PPM files in the directory KX_SHOT_DIR names.
void SaveShot(const std::string& name) {
    const char* directory = std::getenv("KX_SHOT_DIR");
    if (!directory) return;
    const DisplaySnapshot display = TestDisplay();
    FILE* file = std::fopen((std::string(directory) + "/" + name + ".ppm").c_str(), "wb");
    if (!file) return;
    std::fprintf(file, "P6\n%d %d\n255\n", kScreenWidth, kScreenHeight);
    for (uint8_t index : display.pixels) {
        for (int k = 0; k < 3; ++k) {
            const uint8_t component = display.palette[index * 3 + k];
            std::fputc(component << 2 | component >> 4, file);
        }
    }
    std::fclose(file);
}

// --- A simple player: every piece goes where it leaves the lowest, smoothest well ----------

using Cells = std::vector<uint8_t>;

int ClearRows(Cells& cells) {
    int removed = 0;
    for (int r = 23; r > 0 && removed < 4;) {
        bool full = true;
        for (int c = 0; c < 10; ++c) full = full && cells[r * 10 + c];
        if (!full) {
            --r;
            continue;
        }
        ++removed;
        for (int k = r; k >= 1; --k) {
            for (int c = 0; c < 10; ++c) cells[k * 10 + c] = cells[(k - 1) * 10 + c];
        }
        for (int c = 0; c < 10; ++c) cells[c] = 0;
    }
    return removed;
}

double Value(const Cells& cells, int cleared) {
    int holes = 0, heights = 0, bumps = 0, previous = -1;
    for (int c = 0; c < 10; ++c) {
        int height = 0;
        bool roof = false;
        for (int r = 0; r < 24; ++r) {
            if (cells[r * 10 + c]) {
                if (!roof) height = 24 - r;
                roof = true;
            } else if (roof) {
                ++holes;
            }
        }
        heights += height;
        if (previous >= 0) bumps += std::abs(height - previous);
        previous = height;
    }
    return 0.76 * cleared - 0.36 * holes - 0.51 * heights - 0.18 * bumps;
}

struct Plan {
    int turns = 0;
    int column = kSpawnColumn;
};

Plan ChoosePlan(const Playfield& board, const Piece& piece) {
    Plan best;
    double bestValue = -1e9;
    PieceShape shape;
    std::copy(piece.cells, piece.cells + kPieceCells, shape);
    for (int turns = 0; turns < 4; ++turns) {
        for (int column = 0; column < 10; ++column) {
            if (!PieceFits(int16_t(column), 1, shape, board)) continue;
            int row = 1;
            while (PieceFits(int16_t(column), int16_t(row + 1), shape, board)) ++row;
            Cells cells(board.cells, board.cells + kPlayfieldCells);
            for (const CellOffset& cell : shape) {
                if (row + cell.dy >= 0) cells[(row + cell.dy) * 10 + column + cell.dx] = 1;
            }
            const int cleared = ClearRows(cells);
            const double value = Value(cells, cleared);
            if (value > bestValue) {
                bestValue = value;
                best = {turns, column};
            }
        }
        RotatePiece(shape, kRotateForward);
    }
    return best;
}

struct Key {
    double atMs;
    uint8_t code;
    bool pressed;
};

// Watches the game every 20 ms of machine time.
struct Watcher {
    const Playfield* board = nullptr;  // the game's board, as its lemmings know it
    std::vector<Key> keys;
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

    void Tap(double atMs, uint8_t code) {
        keys.push_back({atMs, code, true});
        keys.push_back({atMs + 30, code, false});
    }

    void SendDueKeys(double now) {
        std::stable_sort(keys.begin(), keys.end(),
                         [](const Key& a, const Key& b) { return a.atMs < b.atMs; });
        size_t sent = 0;
        while (sent < keys.size() && keys[sent].atMs <= now) {
            PostKey(keys[sent].code, keys[sent].code != kScanSpace, keys[sent].pressed, 0);
            if (keys[sent].code == kScanSpace && keys[sent].pressed) dropSentAt = now;
            ++sent;
        }
        keys.erase(keys.begin(), keys.begin() + long(sent));
    }

    // Turns and moves the new piece to its place, then drops it with one press of Space
    // (held for less than the keyboard's repeat delay, so the next piece is not dropped).
    void PlanPiece(double now) {
        if (!board) return;
        const Plan plan = ChoosePlan(*board, CurrentPiece);
        double at = now + 20;
        for (int i = 0; i < plan.turns; ++i, at += 70) Tap(at, kScanUp);
        const int moves = plan.column - CurrentPiece.column;
        for (int i = 0; i < std::abs(moves); ++i, at += 70) {
            Tap(at, moves < 0 ? kScanLeft : kScanRight);
        }
        Tap(at + 30, kScanSpace);
    }

    void Shot(const std::string& what) {
        char name[64];
        std::snprintf(name, sizeof name, "game_%03d_%s", shots++, what.c_str());
        SaveShot(name);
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
