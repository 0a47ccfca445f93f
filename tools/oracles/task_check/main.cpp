// SPDX-License-Identifier: GPL-2.0-or-later
// task_check: plays every built-in task with a beam search of piece placements and reports
// which ones it can finish. Exit status 0 when every task checked was finished, 1 otherwise.
//
//   task_check [--task N] [--show] [--beam W] [--seed S] [--level L] [--pieces P] [--random G]
//
// --task checks task N (1..50) only; --show prints the well after every piece of the game
// found; --beam sets the beam width; --seed fixes the lemmings' random frames and places;
// --level the base level; --pieces the most pieces tried. --random G plays G games of every
// task with random pieces instead, placing each with the preview's knowledge only, and
// reports how many were finished: a measure of how hard the task is.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "assets/tasks.h"
#include "frontend/task_mode.h"
#include "tools/oracles/task_check/beam_search.h"
#include "tools/oracles/task_check/random_player.h"

using namespace task_check;

namespace {

// A lemming hides a rock, and a rock hides a plain solid cell. Only the row of the lemming's top
// edge is marked, so one that straddles two rows shows once, while one that straddles two columns
// shows as LL.
char CellMark(const TaskState& state, int column, int row) {
    for (const Lemming& lemming : state.lemmings) {
        const Corners corners = CornersOf(lemming);
        if (corners.row[0] == row && (corners.column[0] == column || corners.column[1] == column)) {
            return 'L';
        }
    }
    if (state.well.rocks[row] >> column & 1) return 'R';
    return IsSolid(state.well, column, row) ? '#' : '.';
}

// Empty rows are left out to keep the output short; the printed row number shows where the gaps
// are.
void PrintWell(const TaskState& state) {
    for (int row = 0; row < kWellRows; ++row) {
        bool any = false;
        for (int column = 0; column < kWellColumns; ++column) {
            any = any || CellMark(state, column, row) != '.';
        }
        if (!any) continue;
        std::printf("   %2d |", row);
        for (int column = 0; column < kWellColumns; ++column) {
            std::printf("%c", CellMark(state, column, row));
        }
        std::printf("|\n");
    }
}

// The order of the names must follow the bits of the goal flags, lowest bit first. For example, 17
// has bits 0 and 4 set and gives "quota,save".
std::string GoalNames(uint8_t goals) {
    static const char* const kNames[] = {"quota", "rocks", "survive", "kill", "save"};
    std::string names;
    for (int bit = 0; bit < 5; ++bit) {
        if (!(goals >> bit & 1)) continue;
        if (!names.empty()) names += ",";
        names += kNames[bit];
    }
    return names.empty() ? "none" : names;
}

// The string from GoalNames is a temporary that lives until the whole printf call has ended, so
// its c_str() stays valid while it is printed.
void PrintState(const char* label, const TaskState& state) {
    std::printf(
        "  %s: goals open %s, quota %d %d %d %d, count %d, lemmings %d, level %d, "
        "lines %d, pieces %d, killed %d\n",
        label, GoalNames(state.goals).c_str(), state.counters[0], state.counters[1],
        state.counters[2], state.counters[3], state.counters[kCounterRemaining],
        int(state.lemmings.size()), state.level, state.lines, state.locks, state.killed);
}

// `task` counts from 0 here and in the search; only the printed number counts from 1.
bool CheckTask(uint8_t task, const SearchSettings& settings, bool show) {
    const SearchResult result = SearchTask(task, settings);
    // If the search placed no piece, the start state stands in for the end. Both choices live in
    // `result`, so the reference holds for the rest of the function.
    const TaskState& end = result.pieces.empty() ? result.start : result.pieces.back().after;
    std::printf("task %2d: %s after %d pieces (lines %d, lemmings killed %d)\n", task + 1,
                result.finished ? "finished" : "NOT FINISHED", end.locks, end.lines, end.killed);
    if (!result.finished) PrintState("best game", end);
    if (show) {
        PrintState("start", result.start);
        PrintWell(result.start);
        for (const PlayedPiece& piece : result.pieces) {
            std::printf(
                "  piece %d: kind %d, %d turns, column %d, row %d, step %d: crushed %d, "
                "rows %d (%d with rocks)\n",
                piece.after.locks, piece.place.kind, piece.place.turns, piece.place.column,
                piece.place.row, piece.lockStep, piece.outcome.crushed, piece.outcome.rows,
                piece.outcome.rockRows);
            PrintState("after", piece.after);
            PrintWell(piece.after);
        }
    }
    // A task can take long, so its report is pushed out at once even when the output goes to a
    // pipe or a file.
    std::fflush(stdout);
    return result.finished;
}

// Only finished games add their piece count to `pieces`, so its size is the number of finished
// games and the median says nothing about the others.
void PlayRandomGames(uint8_t task, const SearchSettings& settings, int games, bool show) {
    std::vector<int> pieces;
    int toppedOut = 0;
    for (int game = 0; game < games; ++game) {
        // Game g uses the seed plus g, so the games differ from each other but a run with the same
        // settings can be repeated.
        const PlayoutResult result = PlayRandomGame(
            task, settings.baseLevel, settings.seed + uint64_t(game), settings.mostPieces);
        if (result.finished) pieces.push_back(result.pieces);
        if (result.toppedOut) ++toppedOut;
        if (show) {
            PrintState(result.finished ? "finished" : "ended", result.end);
            PrintWell(result.end);
        }
    }
    std::sort(pieces.begin(), pieces.end());
    std::printf("task %2d: random pieces: finished %d of %d", task + 1, int(pieces.size()), games);
    // The median needs the sorted order from above. With an even number of games it is the upper
    // of the two middle ones: 10, 20, 30, 40 gives index 2, so 30.
    if (!pieces.empty()) std::printf(" (median %d pieces)", pieces[pieces.size() / 2]);
    std::printf(", topped out %d\n", toppedOut);
    std::fflush(stdout);
}

// Text that does not start with a number gives 0. For --task that means every task, while for
// --beam it is refused by the range check in main.
int Number(const char* text) {
    return std::atoi(text);
}

}  // namespace

int main(int argc, char** argv) {
    SearchSettings settings;
    int only = 0;
    bool show = false;
    int games = 0;
    for (int i = 1; i < argc; ++i) {
        // An option that needs a value but comes last matches none of the branches that take one,
        // and so ends in the usage message.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--show") == 0) {
            show = true;
        } else if (std::strcmp(argv[i], "--task") == 0 && hasValue) {
            only = Number(argv[++i]);
        } else if (std::strcmp(argv[i], "--beam") == 0 && hasValue) {
            settings.beamWidth = Number(argv[++i]);
        } else if (std::strcmp(argv[i], "--seed") == 0 && hasValue) {
            settings.seed = uint64_t(Number(argv[++i]));
        } else if (std::strcmp(argv[i], "--level") == 0 && hasValue) {
            settings.baseLevel = uint8_t(Number(argv[++i]));
        } else if (std::strcmp(argv[i], "--random") == 0 && hasValue) {
            games = Number(argv[++i]);
        } else if (std::strcmp(argv[i], "--pieces") == 0 && hasValue) {
            settings.mostPieces = Number(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: task_check [--task N] [--show] [--beam W] [--seed S] "
                         "[--level L] [--pieces P] [--random G]\n");
            return 2;
        }
    }
    // Task 0 is allowed because it stands for all tasks. Wrong arguments exit with 2, which keeps
    // them apart from the 1 of an unfinished task.
    if (only < 0 || only > kTaskCount || settings.beamWidth < 1 || settings.baseLevel > 9) {
        std::fprintf(stderr, "task_check: task 1..%d, beam 1 or more, level 0..9\n", kTaskCount);
        return 2;
    }
    // Random games leave this untouched, so a run with --random exits with 0 however many games
    // were finished.
    bool all = true;
    for (int task = 0; task < kTaskCount; ++task) {
        if (only != 0 && task + 1 != only) continue;
        if (games > 0) {
            PlayRandomGames(uint8_t(task), settings, games, show);
        } else {
            // CheckTask stands left of the && so that it runs for every task; the other way round,
            // the first unfinished task would keep all later ones from being checked.
            all = CheckTask(uint8_t(task), settings, show) && all;
        }
    }
    return all ? 0 : 1;
}
