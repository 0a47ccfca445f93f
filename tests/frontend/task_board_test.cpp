// SPDX-License-Identifier: GPL-2.0-or-later
// Every task as it starts: the board, the lemmings and the counters that SetUpTaskBoard
// builds from its record, and the goals, icons and level that the task start sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "assets/pictures.h"
#include "assets/tasks.h"
#include "frontend/task_mode.h"
#include "gfx/frame_buffer.h"
#include "lemmings/lemmings.h"
#include "runtime/dos_bios.h"
#include "tests/support/screen_checks.h"
#include "tests/support/task_list.h"
#include "tests/support/task_machine.h"

namespace {

// The nibble of cell (column, row) read straight from the table's bytes.
uint8_t StoredNibble(int task, int column, int row) {
    // A record is 90 bytes: 5 that are skipped here, then 17 rows (7 to 23) of 5 bytes, two cells
    // to a byte with the even column in the low nibble. Task 1, column 3, row 8 is the high nibble
    // of byte 90 + 5 + 5 + 1 = 101.
    const uint8_t byte = TaskTable[task * 90 + 5 + (row - 7) * 5 + column / 2];
    return column % 2 ? byte >> 4 : byte & 0x0F;
}

// Cells are 9 pixels wide from x = 115, so column 9 covers 196 to 204.
int CellX(int column) {
    return 115 + 9 * column;
}

bool Solid(const Playfield& board, int column, int row) {
    return board.cells[row * 10 + column] != CellEmpty;
}

// Filling every cell with a cube makes each lemming count as crushed, so the game's own routine
// removes them all. This ruins the board, so it comes after the checks, but before the board goes
// out of scope, since the lemmings point to it.
void RemoveAllLemmingsOf(Playfield& board) {
    for (uint8_t& cell : board.cells) cell = CellCube;
    RemoveCrushedLemmings();
}

// Checks the board, its drawing, the lemmings and the counters of one task just built.
void CheckBuiltTask(int task, const Playfield& board, const uint8_t* counters, uint8_t made) {
    SCOPED_TRACE("task " + std::to_string(task + 1));
    const TaskFacts& facts = kTasks[task];
    int cubes = 0, rocks = 0;
    std::vector<std::pair<int, int>> expectedLemmings;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 10; ++column) {
            const uint8_t cell = board.cells[row * 10 + column];
            // The floor is not stored in the record, so it is checked apart from the nibbles.
            if (row == 24) {
                EXPECT_EQ(cell, CellFloor);
                continue;
            }
            // Rows 0 to 6 are not stored either; they count as nibble 0 and must be empty.
            const uint8_t v = row < 7 ? 0 : StoredNibble(task, column, row);
            const int x = CellX(column), y = 8 * row;
            // A nibble of 1 to 7 is a cube in that colour, 12 and above a rock, and 9 to 11 stand
            // for one to three lemmings in an empty cell. 0 and 8 are plain empty cells.
            if (v >= 1 && v <= 7) {
                ++cubes;
                EXPECT_EQ(cell, CellCube) << column << "," << row;
                // Two opposite corners carry the colour itself and the inside the colour plus 8: a
                // cube of nibble 3 has corners of 3 and an inner pixel of 11.
                EXPECT_EQ(ScreenPixel(x, y), v);
                EXPECT_EQ(ScreenPixel(x + 8, y + 7), v);
                EXPECT_EQ(ScreenPixel(x + 4, y + 3), v + 8);
            } else if (v >= 12) {
                ++rocks;
                EXPECT_EQ(cell, CellRock) << column << "," << row;
                EXPECT_TRUE(PictureShown(x, y, RockPicture)) << column << "," << row;
            } else {
                EXPECT_EQ(cell, CellEmpty) << column << "," << row;
                for (int n = 8; n < v; ++n) expectedLemmings.push_back({column, row});
            }
        }
    }
    // The cells were compared with the same table the board is built from. These totals come from
    // the separate list of task facts, so they also catch a wrong table.
    EXPECT_EQ(cubes, facts.cubes);
    EXPECT_EQ(rocks, facts.rocks);
    EXPECT_EQ(made, facts.lemmings);

    // Each lemming starts two pixels into its cell and drops onto the first solid cell
    // below it in its column, the whole layout being in place.
    std::vector<std::pair<int, int>> expectedPlaces, places;
    for (const auto& [column, row] : expectedLemmings) {
        // The floor in row 24 ends the search at the latest. A lemming from column 2, row 10 above
        // a first solid cell in row 15 rests in row 14, at x = 135, y = 112.
        int restRow = row;
        while (!Solid(board, column, restRow + 1)) ++restRow;
        expectedPlaces.push_back({CellX(column) + 2, 8 * restRow});
    }
    int listed = 0;
    for (const Lemming* lemming = LemmingList; lemming; lemming = lemming->next) {
        ++listed;
        places.push_back({lemming->x, lemming->y});
        EXPECT_EQ(lemming->standing, 1);
        EXPECT_EQ(lemming->board, &board);
    }
    EXPECT_EQ(listed, made);
    // Sorting makes the list's order irrelevant, while lemmings that share a place still count one
    // by one.
    std::sort(expectedPlaces.begin(), expectedPlaces.end());
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places, expectedPlaces);

    const Goals goals = ParseGoals(facts.goals);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(counters[k], facts.quota[k]) << "quota " << k + 1;
    EXPECT_EQ(counters[kCounterKind], goals.kind);
    EXPECT_EQ(counters[kCounterRemaining], goals.remaining);
}

TEST(TaskBoard, EveryLayoutIsBuiltWithItsCubesRocksAndLemmings) {
    RunOnGameScreen([] {
        for (int task = 0; task < kTaskCount; ++task) {
            Playfield board;
            // The board and the counters start with filler values, so an entry that SetUpTaskBoard
            // fails to write does not pass as a fresh zero.
            std::fill(std::begin(board.cells), std::end(board.cells), 7);
            uint8_t counters[6] = {9, 9, 9, 9, 9, 9};
            // Blanks the well, so that cubes and rocks drawn for the previous task cannot satisfy
            // the pixel checks.
            FillRect(115, 0, 204, 191, 0);
            LemmingList = nullptr;
            const uint8_t made = SetUpTaskBoard(uint8_t(task), board, counters);
            LemmingCount = made;
            CheckBuiltTask(task, board, counters, made);
            RemoveAllLemmingsOf(board);
        }
    });
}

TEST(TaskBoard, LemmingsWithoutMemoryAreNeitherLinkedNorCounted) {
    RunOnGameScreen([] {
        // Uses up the memory, large blocks first and then ever smaller ones down to 16 bytes, so
        // that the gaps left by the larger sizes are filled too.
        for (uint32_t block = 65536; block >= 16; block /= 2) {
            while (FarAlloc(block)) {
            }
        }
        Playfield board;
        uint8_t counters[6];
        LemmingList = nullptr;
        // Index 8 is task 9, which has sixteen lemmings when there is memory for them, so the 0
        // comes from the failed allocations.
        EXPECT_EQ(SetUpTaskBoard(8, board, counters), 0);
        EXPECT_EQ(LemmingList, nullptr);
        EXPECT_EQ(board.cells[23 * 10 + 0], CellCube);  // the board itself is complete
        EXPECT_EQ(board.cells[20 * 10 + 0], CellRock);
    });
}

// The task start on every pass: the goals of the task list, their icons, the level (9 in
// survive tasks whatever the base level) and the lines the level rise counts from.
TEST(TaskStart, GoalsIconsAndLevelOfEveryTaskOnEveryPass) {
    ScoreEntry entry;
    RunOnGameScreen(
        [&] {
            for (uint8_t baseLevel : std::initializer_list<uint8_t>{0, 3, 6, 9}) {
                for (int task = 0; task < kTaskCount; ++task) {
                    SCOPED_TRACE("task " + std::to_string(task + 1) + " base level " +
                                 std::to_string(baseLevel));
                    GameState game = TaskGame(entry);
                    entry.lines = 37;
                    game.taskNumber = uint8_t(task);
                    game.taskBaseLevel = baseLevel;
                    game.level = 5;
                    FillRect(8, 98, 24, 125, 0);
                    StartTask(game);
                    const Goals goals = ParseGoals(kTasks[task].goals);
                    EXPECT_EQ(game.taskGoals, goals.bits);
                    EXPECT_EQ(IsBonusRound(uint8_t(task)), goals.bonus);
                    EXPECT_EQ(game.level, goals.bits & GoalSurvive ? 9 : baseLevel);
                    EXPECT_EQ(game.linesAtTaskStart, 37);
                    EXPECT_EQ(LemmingCount, kTasks[task].lemmings);
                    EXPECT_EQ(PictureShown(10, 98, RockPicture), bool(goals.bits & GoalRocks));
                    EXPECT_EQ(PictureShown(8, 112, LemmingPictures[0]),
                              bool(goals.bits & GoalKill));
                    EXPECT_EQ(PictureShown(8, 112, SaveIcon), bool(goals.bits & GoalSave));
                    RemoveAllLemmings(game);
                }
            }
        },
        BriefingKeyPulses(400000));
}

}  // namespace
