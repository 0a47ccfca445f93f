// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/oracles/task_check/piece_play.h"

#include <algorithm>
#include <bit>

#include "frontend/task_mode.h"

namespace task_check {

namespace {

// The crush masks of one step take this many entries, so step s begins at s * kWellCells.
constexpr int kWellCells = kWellRows * kWellColumns;
constexpr int kStepsAfterLock = 1;
constexpr int kStepsAfterSplat = 3;
constexpr int kStepsAfterRows = 5;

void WalkLemmings(TaskState& state, int steps) {
    for (int s = 0; s < steps; ++s) {
        for (Lemming& lemming : state.lemmings) StepLemming(lemming, state.well);
    }
}

// The masks are joined with OR, so a lemming touched by two cells of the piece counts once: masks
// 3 and 2 give 3, which is two lemmings.
uint32_t CrushedAt(const Timeline& line, const Footprint& cells, int step) {
    const uint32_t* masks = &line.crushMasks[size_t(step) * kWellCells];
    uint32_t crushed = 0;
    for (int i = 0; i < kPieceCells; ++i) {
        // A cell above the top of the well has no mask entry, and a negative row would index
        // before the step's block.
        if (cells.row[i] < 0) continue;
        crushed |= masks[cells.row[i] * kWellColumns + cells.column[i]];
    }
    return crushed;
}

// The lock step between `first` and `last` (or of these two only, without fine timing) that
// crushes the fewest lemmings, or the most.
int ChooseStep(const Timeline& line, const Footprint& cells, int first, int last, bool fine,
               bool most) {
    int best = first;
    // Both start values lie outside the possible counts, so the first step is always taken. The
    // strict comparison then keeps the earliest of equally good steps.
    int bestCount = most ? -1 : kMostLemmings + 1;
    // Without fine timing the stride jumps from first to last: with 2 and 9 it is 7, so only steps
    // 2 and 9 are tried. It must be at least 1, or the loop would not end when both are equal.
    const int stride = fine ? 1 : std::max(1, last - first);
    for (int s = first; s <= last; s += stride) {
        const int count = std::popcount(CrushedAt(line, cells, s));
        if (most ? count > bestCount : count < bestCount) {
            best = s;
            bestCount = count;
        }
    }
    return best;
}

}  // namespace

// The walk uses the well as it is before the piece locks. Without lemmings the vectors stay empty,
// and PlayPiece then does not read them.
Timeline WalkTimeline(const TaskState& state) {
    Timeline line;
    if (state.lemmings.empty()) return line;
    // Lemmings step on every second tick; the slowest fall takes a row's delay per row.
    line.steps = ((kFloorRow + 1) * FallDelay(state)) / 2 + 1;
    line.positions.resize(size_t(line.steps) + 1);
    line.crushMasks.assign(size_t(line.steps + 1) * kWellCells, 0);
    std::vector<Lemming> lemmings = state.lemmings;
    for (int s = 0; s <= line.steps; ++s) {
        // Step 0 holds the lemmings where they stand when the piece appears, hence one more entry
        // than there are steps.
        if (s > 0) {
            for (Lemming& lemming : lemmings) StepLemming(lemming, state.well);
        }
        line.positions[size_t(s)] = lemmings;
        uint32_t* masks = &line.crushMasks[size_t(s) * kWellCells];
        for (size_t i = 0; i < lemmings.size(); ++i) {
            const Corners corners = CornersOf(lemmings[i]);
            for (int r : corners.row) {
                if (r < 0 || r >= kWellRows) continue;
                // Bit i is the lemming's index in the state, so the number of lemmings must not
                // exceed the 32 bits of a mask.
                for (int c : corners.column) masks[r * kWellColumns + c] |= 1u << i;
            }
        }
    }
    return line;
}

// `line` must come from WalkTimeline for this same `state`. The state itself is left alone; all
// changes go to the copy in played.after.
bool PlayPiece(const TaskState& state, const Timeline& line, const Placement& place,
               bool fineTiming, PlayedPiece& played) {
    played.place = place;
    played.lockStep = 0;
    played.after = state;
    if (!state.lemmings.empty()) {
        // The moves take a tick each at the least; the piece locks at the latest when it has
        // fallen row by row at the level's pace.
        const int delay = FallDelay(state);
        // Two ticks make one step: 5 moves give (2 + 5) / 2 = 3. The cap at line.steps also keeps
        // the bounds of the clamp below in order.
        const int first = std::min(line.steps, (2 + place.moves) / 2);
        const int last = std::clamp(((place.row + 1) * delay) / 2, first, line.steps);
        const bool protect = (state.goals & GoalSave) != 0;
        const int step = ChooseStep(line, FootprintOf(place), first, last, fineTiming, !protect);
        played.after.lemmings = line.positions[size_t(step)];
        played.lockStep = uint16_t(step);
    }
    // The lemmings must already stand where the lock step finds them, as the lock is played out on
    // this state.
    played.outcome = PlayLock(played.after, place);
    // This comes before the top-out test, so a piece that meets the last goal counts even if it
    // blocks the spawn place.
    if (IsFinished(played.after)) return true;
    if (!AnyPieceFits(played.after.well)) return false;
    WalkLemmings(played.after, StepsAfterLock(played.outcome));
    return true;
}

int StepsAfterLock(const LockOutcome& outcome) {
    // A plain lock gives 1 step; one that crushes a lemming and clears rows gives 1 + 3 + 5 = 9.
    return kStepsAfterLock + (outcome.crushed ? kStepsAfterSplat : 0) +
           (outcome.rows ? kStepsAfterRows : 0);
}

// Tries each kind unturned at the spawn place, so one kind that still fits is enough to go on.
bool AnyPieceFits(const Well& well) {
    for (uint8_t kind = 0; kind < kPieceKinds; ++kind) {
        if (ShapeFits(well, TurnedShape(kind, 0), kSpawnColumn, kSpawnRow)) return true;
    }
    return false;
}

}  // namespace task_check
