// SPDX-License-Identifier: GPL-2.0-or-later
// The checker plays the tasks on a model of its own, fast enough for a search; these tests
// hold the model against the game's code: the boards it builds, the resting places it finds,
// and whole games found by its search replayed piece by piece through the game's lock, crush,
// row removal, lemming and goal code, which must end every one of them the same way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/tasks.h"
#include "frontend/game_loop.h"
#include "frontend/task_mode.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "lemmings/full_rows.h"
#include "lemmings/lemmings.h"
#include "lemmings/score_tables.h"
#include "runtime/dos_bios.h"
#include "tests/support/program_start.h"
#include "tests/support/test_machine.h"
#include "tools/oracles/task_check/beam_search.h"

namespace {

constexpr uint64_t kSeed = 5;

int BodyProgram(const std::function<void()>& body) {
    StartScreen();
    LemmingList = nullptr;
    LemmingCount = 0;
    SplatBackground = nullptr;
    body();
    FreeFont(&GlobalFont);
    return 0;
}

void RunOnMachine(const std::function<void()>& body) {
    EXPECT_EQ(RunTestProgram([&body] { return BodyProgram(body); }), 0);
}

std::vector<::Lemming*> Listed() {
    std::vector<::Lemming*> lemmings;
    for (::Lemming* l = LemmingList; l; l = l->next) lemmings.push_back(l);
    return lemmings;
}

void FreeLemmings() {
    for (::Lemming* l : Listed()) FarFree(reinterpret_cast<uint8_t*>(l));
    LemmingList = nullptr;
    LemmingCount = 0;
}

// The game's lemmings, newest first, as the model writes them.
std::vector<std::string> GameLemmings() {
    std::vector<std::string> places;
    for (const ::Lemming* l : Listed()) {
        places.push_back(std::to_string(l->x) + "," + std::to_string(l->y) + "/" +
                         std::to_string(l->frame));
    }
    return places;
}

std::vector<std::string> ModelLemmings(const task_check::TaskState& state) {
    std::vector<std::string> places;
    for (const task_check::Lemming& l : state.lemmings) {
        places.push_back(std::to_string(l.x) + "," + std::to_string(l.y) + "/" +
                         std::to_string(l.frame));
    }
    return places;
}

// The game's board in the model's notation: '.' free, '#' cube, 'R' rock, row by row.
std::string GameBoard(const Playfield& board) {
    std::string text;
    for (int r = 0; r < kWellRows; ++r) {
        for (int c = 0; c < kWellColumns; ++c) {
            const uint8_t cell = board.cells[r * kWellColumns + c];
            text += cell == CellEmpty ? '.' : cell == CellRock ? 'R' : '#';
        }
        text += '\n';
    }
    return text;
}

std::string ModelBoard(const task_check::Well& well) {
    std::string text;
    for (int r = 0; r < kWellRows; ++r) {
        for (int c = 0; c < kWellColumns; ++c) {
            text += (well.rocks[r] >> c & 1) ? 'R' : task_check::IsSolid(well, c, r) ? '#' : '.';
        }
        text += '\n';
    }
    return text;
}

void StepGameLemmings(int steps) {
    for (int s = 0; s < steps; ++s) {
        for (::Lemming* l : Listed()) StepLemming(l);
    }
}

TEST(TaskModel, BuildsEveryTaskBoardAsTheGameDoes) {
    RunOnMachine([] {
        for (uint8_t task = 0; task < kTaskCount; ++task) {
            SCOPED_TRACE("task " + std::to_string(task + 1));
            Playfield board;
            uint8_t counters[6];
            const uint8_t made = SetUpTaskBoard(task, board, counters);
            const task_check::TaskState model = task_check::StartTaskState(task, 0, kSeed);
            EXPECT_EQ(ModelBoard(model.well), GameBoard(board));
            EXPECT_EQ(std::vector<uint8_t>(model.counters, model.counters + 6),
                      std::vector<uint8_t>(counters, counters + 6));
            ASSERT_EQ(model.lemmings.size(), made);
            const std::vector<::Lemming*> lemmings = Listed();
            for (size_t i = 0; i < lemmings.size(); ++i) {
                EXPECT_EQ(model.lemmings[i].x, lemmings[i]->x);
                EXPECT_EQ(model.lemmings[i].y, lemmings[i]->y);
            }
            FreeLemmings();
        }
    });
}

// Every place the model lets a piece rest fits the game's test and cannot fall further; the
// pieces in the model turn as the game's do.
TEST(TaskModel, RestingPlacesFitAndCannotFall) {
    for (uint8_t task = 0; task < kTaskCount; ++task) {
        const task_check::TaskState state = task_check::StartTaskState(task, 0, kSeed);
        Playfield board = {};
        for (int r = 0; r <= kFloorRow; ++r) {
            for (int c = 0; c < kWellColumns; ++c) {
                board.cells[r * kWellColumns + c] = task_check::IsSolid(state.well, c, r);
            }
        }
        for (uint8_t kind = 0; kind < kPieceKinds; ++kind) {
            PieceShape shape;
            std::copy(PieceShapes[kind], PieceShapes[kind] + kPieceCells, shape);
            for (uint8_t turns = 0; turns < 4; ++turns) {
                const PieceShape& model = task_check::TurnedShape(kind, turns);
                for (int i = 0; i < kPieceCells; ++i) {
                    EXPECT_EQ(model[i].dx, shape[i].dx);
                    EXPECT_EQ(model[i].dy, shape[i].dy);
                }
                RotatePiece(shape, kRotateForward);
            }
            const auto places = task_check::RestingPlaces(state.well, kind, 10);
            EXPECT_FALSE(places.empty()) << "task " << task + 1 << " kind " << int(kind);
            for (const task_check::Placement& place : places) {
                const PieceShape& cells = task_check::TurnedShape(kind, place.turns);
                EXPECT_TRUE(PieceFits(place.column, place.row, cells, board));
                EXPECT_FALSE(PieceFits(place.column, int16_t(place.row + 1), cells, board));
            }
        }
    }
}

// A game found by the search, replayed through the game's code: the lemmings take the same
// steps, the same lemmings die, the same rows go, and the goals close at the same pieces.
void ReplayFoundGame(uint8_t task) {
    SCOPED_TRACE("task " + std::to_string(task + 1));
    task_check::SearchSettings settings;
    settings.beamWidth = 8;
    settings.seed = kSeed;
    const task_check::SearchResult found = task_check::SearchTask(task, settings);
    ASSERT_TRUE(found.finished);
    RunOnMachine([&] {
        ScoreEntry entry = {};
        GameState game = {entry, kGameTask, 0, 0};
        game.taskNumber = task;
        LemmingCount = SetUpTaskBoard(task, game.board, game.taskCounters);
        game.taskGoals = found.start.goals;
        // The game's random frames give way to the model's, so that both walk alike.
        const std::vector<::Lemming*> lemmings = Listed();
        for (size_t i = 0; i < lemmings.size(); ++i) {
            lemmings[i]->frame = found.start.lemmings[i].frame;
        }
        uint16_t created = uint16_t(lemmings.size());
        int number = 0;
        for (const task_check::PlayedPiece& piece : found.pieces) {
            SCOPED_TRACE("piece " + std::to_string(++number));
            StepGameLemmings(piece.lockStep);
            LockPiece(piece.place.column, piece.place.row,
                      task_check::TurnedShape(piece.place.kind, piece.place.turns), game.board);
            CountTaskLock(game);
            const uint8_t crushed = RemoveCrushedLemmings();
            EXPECT_EQ(crushed, piece.outcome.crushed);
            if (crushed > 0) CheckKillGoal(game);
            uint16_t rows = 0, rockRows = 0;
            ClearFullRows(game.board, rows, rockRows);
            EXPECT_EQ(rows, piece.outcome.rows);
            EXPECT_EQ(rockRows, piece.outcome.rockRows);
            if (rows > 0) {
                CountTaskRows(game, rows, rockRows);
                for (int k = rows; k >= 1; --k) {
                    if (LemmingCount >= 20) continue;
                    ::Lemming* l = CreateLemming(
                        &game.board, task_check::NewLemmingX(kSeed, created), 0, LemmingList);
                    l->frame = task_check::LemmingFrame(kSeed, created++);
                    LemmingList = l;
                    ++LemmingCount;
                }
                CheckSaveGoal(game);
            }
            EXPECT_EQ(game.taskGoals, piece.after.goals);
            EXPECT_EQ(std::vector<uint8_t>(game.taskCounters, game.taskCounters + 6),
                      std::vector<uint8_t>(piece.after.counters, piece.after.counters + 6));
            if (game.taskGoals == 0) break;
            StepGameLemmings(task_check::StepsAfterLock(piece.outcome));
            EXPECT_EQ(GameBoard(game.board), ModelBoard(piece.after.well));
            ASSERT_EQ(GameLemmings(), ModelLemmings(piece.after));
        }
        EXPECT_EQ(game.taskGoals, 0);
        FreeLemmings();
    });
}

TEST(TaskModel, FoundGamesEndTheSameWayInTheGame) {
    // Rocks and kill (9, 24, 49), kill only (41), quota and kill (3), save (5, 26) and
    // rocks and save (47): every goal, and lemmings walking, crushed, lowered and added.
    for (uint8_t task : std::initializer_list<uint8_t>{2, 4, 8, 23, 25, 40, 46, 48})
        ReplayFoundGame(task);
}

}  // namespace
