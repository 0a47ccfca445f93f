// Whole Task games on the headless machine, played through the real keyboard handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/keyboard_handler.h"
#include "game/playfield.h"
#include "lemmings/lemmings.h"
#include "tests/tasks/task_machine.h"

namespace {

// Whether the display shows a briefing: the curtain fills the well and a red title stands
// over it.
bool ShowsBriefing(const DisplaySnapshot& display) {
    const uint8_t* pixels = display.pixels;
    if (pixels[180 * 320 + 119] != 28 || pixels[4 * 320 + 200] != 28) return false;
    for (int y = 30; y < 40; ++y) {
        for (int x = 115; x < 205; ++x) {
            if (pixels[y * 320 + x] == 4) return true;
        }
    }
    return false;
}

std::vector<uint8_t> TitleArea(const DisplaySnapshot& display) {
    std::vector<uint8_t> area;
    for (int y = 30; y < 40; ++y) {
        area.insert(area.end(), display.pixels + y * 320 + 115, display.pixels + y * 320 + 205);
    }
    return area;
}

// Watches the display every 10 ms and keeps one snapshot of every briefing shown.
struct BriefingWatch {
    std::string name;
    std::vector<std::vector<uint8_t>> titles;
    bool showing = false;

    void Add(std::vector<ScriptEvent>& events, uint32_t untilMs) {
        for (uint32_t at = 0; at < untilMs; at += 10) {
            events.push_back(At(at, [this] { Look(); }));
        }
    }
    void Look() {
        const DisplaySnapshot display = TestDisplay();
        const bool now = ShowsBriefing(display);
        if (now && !showing) {
            titles.push_back(TitleArea(display));
            SaveShot(display, name + "_briefing_" + std::to_string(titles.size()));
        }
        showing = now;
    }
};

// Holding the drop key from the first briefing on stacks every piece in the middle of the
// well: each task tops out and fails. Three lives last for three failed tasks; the fourth
// top-out ends the game.
TEST(TaskGame, HeldDropFailsFourTasksAndTheFourthTopOutEndsTheGame) {
    ScoreEntry entry;
    std::vector<ScriptEvent> events;
    events.push_back(KeyDown(1500, "Space"));
    BriefingWatch watch;
    watch.name = "held_drop";
    watch.Add(events, 120000);
    events.push_back(At(120000, [] {}));
    const double endedAt = RunWholeGame(kGameTask, entry, events);
    EXPECT_GT(endedAt, 0) << "the game went on";
    ASSERT_EQ(watch.titles.size(), 4u);
    for (size_t i = 1; i < watch.titles.size(); ++i) {
        EXPECT_NE(watch.titles[i], watch.titles[i - 1]) << "briefing " << i + 1;
    }
    EXPECT_EQ(entry.lines, 0);
    EXPECT_GT(entry.score, 0);
    EXPECT_GT(entry.killed, 0) << "the pieces fell on the lemmings of task 3";
}

TEST(TaskGame, EscOnABriefingOnlyEndsTheBriefing) {
    ScoreEntry entry;
    std::vector<ScriptEvent> events;
    Press(events, 1500, "Esc");
    uint8_t rowLater = 0;
    events.push_back(At(4000, [&] { rowLater = CurrentPiece.row; }));
    Press(events, 5000, "Esc");
    Press(events, 6000, "Enter");
    const double endedAt = RunWholeGame(kGameTask, entry, events);
    EXPECT_GT(rowLater, 0) << "the first piece of task 1 falls";
    EXPECT_GT(endedAt, 5000);
}

// --- A player that reads the well from the screen ---------------------------------------

using Well = std::array<uint8_t, 250>;

bool Black(uint8_t colour) {
    return colour == 0 || colour == 16;
}

// A cube or a rock covers both side edges of its cell; a lemming (5 pixels wide) never
// does, nor does the falling piece, which is left out.
Well ReadWell(const DisplaySnapshot& display, const Piece& falling) {
    Well well = {};
    for (int r = 0; r < 24; ++r) {
        for (int c = 0; c < 10; ++c) {
            const int x = 115 + 9 * c, y = 8 * r + 3;
            well[r * 10 + c] =
                !Black(display.pixels[y * 320 + x]) && !Black(display.pixels[y * 320 + x + 8]);
        }
    }
    for (const CellOffset& cell : falling.cells) {
        const int r = falling.row + cell.dy;
        if (r >= 0) well[r * 10 + falling.column + cell.dx] = 0;
    }
    for (int c = 0; c < 10; ++c) well[240 + c] = 1;
    return well;
}

int LockAndClear(Well& well, const PieceShape& cells, int column, int row) {
    for (const CellOffset& cell : cells) {
        if (row + cell.dy >= 0) well[(row + cell.dy) * 10 + column + cell.dx] = 1;
    }
    int removed = 0;
    for (int r = 23; r > 0 && removed < 4;) {
        bool full = true;
        for (int c = 0; c < 10; ++c) full = full && well[r * 10 + c];
        if (!full) {
            --r;
            continue;
        }
        ++removed;
        for (int k = r; k >= 1; --k) std::copy_n(&well[(k - 1) * 10], 10, &well[k * 10]);
        std::fill_n(&well[0], 10, 0);
    }
    return removed;
}

double Evaluate(const Well& well, int cleared) {
    int holes = 0, heights = 0, bumps = 0, previous = -1;
    for (int c = 0; c < 10; ++c) {
        int height = 0;
        bool roof = false;
        for (int r = 0; r < 24; ++r) {
            if (well[r * 10 + c]) {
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

struct Placement {
    int turns = 0;
    int column = kSpawnColumn;
};

Placement Choose(const Well& well, const Piece& piece) {
    Playfield playfield;
    std::copy(well.begin(), well.end(), playfield.cells);
    PieceShape shape;
    std::copy(piece.cells, piece.cells + kPieceCells, shape);
    Placement best;
    double bestValue = -1e9;
    for (int turns = 0; turns < 4; ++turns) {
        for (int column = 0; column < 10; ++column) {
            if (!PieceFits(int16_t(column), 1, shape, playfield)) continue;
            int row = 1;
            while (PieceFits(int16_t(column), int16_t(row + 1), shape, playfield)) ++row;
            Well after = well;
            const double value = Evaluate(after, LockAndClear(after, shape, column, row));
            if (value > bestValue) {
                bestValue = value;
                best = {turns, column};
            }
        }
        RotatePiece(shape, kRotateForward);
    }
    return best;
}

constexpr uint8_t kLeftCode = 0x4B, kRightCode = 0x4D, kUpCode = 0x48, kSpaceCode = 0x39;

// Every 20 ms: ends a briefing with Left; for every new piece chooses a place, taps the
// turns and moves, then drops it.
struct Player {
    BriefingWatch watch;
    std::vector<uint8_t> taps;  // scan codes still to send, each a make then a break
    bool keyDown = false;
    bool planned = false;
    std::vector<uint16_t> linesAtBriefing;
    ScoreEntry* entry = nullptr;

    void Add(std::vector<ScriptEvent>& events, uint32_t untilMs) {
        for (uint32_t at = 0; at < untilMs; at += 20) events.push_back(At(at, [this] { Act(); }));
    }
    void Send(uint8_t code, bool pressed) {
        const bool grey = code != kSpaceCode;
        PostKey(code, grey, pressed, 0);
    }
    void Act() {
        const size_t briefings = watch.titles.size();
        watch.Look();
        if (watch.titles.size() > briefings) linesAtBriefing.push_back(entry->lines);
        if (keyDown) {
            Send(taps.front(), false);
            // Once dropped, the next piece at the top is a new one.
            if (taps.front() == kSpaceCode) planned = false;
            taps.erase(taps.begin());
            keyDown = false;
            return;
        }
        if (watch.showing) {
            taps = {kLeftCode};
            planned = false;
        } else if (!planned && PieceRedrawEnabled && CurrentPiece.row == 0) {
            Plan();
            planned = true;
        }
        if (taps.empty()) return;
        Send(taps.front(), true);
        keyDown = true;
    }
    void Plan() {
        const Placement place = Choose(ReadWell(TestDisplay(), CurrentPiece), CurrentPiece);
        taps.assign(size_t(place.turns), kUpCode);
        const int dx = place.column - CurrentPiece.column;
        taps.insert(taps.end(), size_t(std::abs(dx)), dx < 0 ? kLeftCode : kRightCode);
        taps.push_back(kSpaceCode);
    }
};

// A player who places the pieces well finishes task 1's quota of ten single rows and goes
// on to the next tasks with all three lives.
TEST(TaskGame, APlayerFinishesTask1AndPlaysOnThroughTheNextBriefings) {
    ScoreEntry entry;
    Player player;
    player.watch.name = "player";
    player.entry = &entry;
    std::vector<ScriptEvent> events;
    player.Add(events, 240000);
    Press(events, 240000, "Esc");
    Press(events, 241000, "Enter");
    RunWholeGame(kGameTask, entry, events);
    ASSERT_GE(player.linesAtBriefing.size(), 3u);
    EXPECT_EQ(player.linesAtBriefing[0], 0);
    EXPECT_GE(player.linesAtBriefing[1], 10) << "task 1 ended before its quota was met";
    EXPECT_LE(player.linesAtBriefing[1], 13) << "task 1 went on after its quota was met";
    EXPECT_GT(entry.lines, player.linesAtBriefing[1]);
}

}  // namespace
