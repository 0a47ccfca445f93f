// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/oracles/task_check/task_rules.h"

#include <algorithm>

#include "frontend/task_mode.h"
#include "game/score_events.h"
#include "lemmings/full_rows.h"
#include "lemmings/lemmings.h"

namespace task_check {

namespace {

constexpr uint8_t kLowestLayoutRow = kLayoutTopRow + kLayoutRows - 1;
constexpr uint8_t kNewLemmingRange = kLemmingRightmostX - kLemmingLeftmostX + 1;

// A well-mixed 64-bit hash of the seed, the lemming's number and which of its numbers.
uint64_t Mix(uint64_t seed, uint64_t serial, uint64_t which) {
    // The multiplier serial * 2 + which + 1 differs for every pair of lemming and number: lemming
    // 3 takes 7 and 8, lemming 4 takes 9 and 10. Unsigned overflow simply wraps here.
    uint64_t z = seed + 0x9E3779B97F4A7C15ull * (serial * 2 + which + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Two columns share a byte, the even one in the low half: column 5 is the high half of byte 2 of
// its row.
uint8_t LayoutCell(const uint8_t* record, int row, int column) {
    const uint8_t byte =
        record[kTaskLayoutOffset + (row - kLayoutTopRow) * kLayoutRowBytes + column / 2];
    return column % 2 == 0 ? (byte & 0x0F) : uint8_t(byte >> 4);
}

// The lemming's number is `created` before the increment, so the frame must be taken first.
// Inserting at the front keeps the list newest first. The limit of kMostLemmings is not checked
// here.
void AddLemming(TaskState& state, uint8_t x, uint8_t y) {
    const uint8_t frame = LemmingFrame(state.seed, state.created);
    state.lemmings.insert(state.lemmings.begin(), PlacedLemming(state.well, x, y, frame));
    ++state.created;
}

// Needs the locked piece already in the well and the full rows not yet removed. The survivors keep
// their order.
uint8_t CrushLemmings(TaskState& state) {
    const size_t before = state.lemmings.size();
    state.lemmings.erase(std::remove_if(state.lemmings.begin(), state.lemmings.end(),
                                        [&](const Lemming& l) { return IsCrushed(l, state.well); }),
                         state.lemmings.end());
    return uint8_t(before - state.lemmings.size());
}

bool QuotaDone(const TaskState& state) {
    return std::all_of(state.counters, state.counters + kQuotaKinds,
                       [](uint8_t n) { return n == 0; });
}

// Full rows from the bottom up, at most four, each removal lowering the lemmings above it.
void ClearRows(TaskState& state, LockOutcome& outcome) {
    int row = kWellRows - 1;
    while (row > 0 && outcome.rows < kMostRowsPerLock) {
        // After a removal `row` stays where it is, because the row above has just dropped into it:
        // with rows 15 and 14 full, both are removed at index 15. Only a row that is not full
        // moves the scan up.
        if (!RowIsFull(state.well, row)) {
            --row;
            continue;
        }
        ++outcome.rows;
        // The rocks must be looked at before RemoveRow overwrites this row's mask. A row counts
        // once however many rocks it holds.
        if (state.well.rocks[row] != 0) ++outcome.rockRows;
        RemoveRow(state.well, row);
        LowerLemmingsAbove(state.lemmings, state.well, row);
    }
}

void CountRows(TaskState& state, const LockOutcome& outcome) {
    state.lines = uint16_t(state.lines + outcome.rows);
    if ((state.goals & GoalRocks) && outcome.rockRows > 0) {
        uint8_t& left = state.counters[kCounterRemaining];
        // The counter goes down by rows with rocks, not by rocks. With 3 left and 2 such rows 1
        // remains; with 1 left and 2 rows the other branch stops at 0, where the subtraction would
        // wrap to 255.
        if (left > outcome.rockRows) {
            left = uint8_t(left - outcome.rockRows);
        } else {
            left = 0;
            state.goals &= uint8_t(~GoalRocks);
        }
    }
    CountClearAgainstQuota(state.counters, outcome.rows);
    if (QuotaDone(state)) state.goals &= uint8_t(~GoalQuota);
    // One new lemming comes for each cleared row while there is space: four rows with 18 lemmings
    // present add two. A skipped lemming does not use up a number, since only AddLemming advances
    // `created`.
    for (int k = outcome.rows; k >= 1; --k) {
        if (state.lemmings.size() < kMostLemmings) {
            AddLemming(state, NewLemmingX(state.seed, state.created), 0);
        }
    }
    // Saving succeeds only when it is the last open goal, so the rocks and quota bits have to be
    // cleared above first. A full count reached while another goal is open is tested again only at
    // a later lock that clears rows.
    if (state.goals == GoalSave && state.lemmings.size() == kMostLemmings) state.goals = 0;
}

}  // namespace

uint8_t LemmingFrame(uint64_t seed, uint16_t serial) {
    return uint8_t(Mix(seed, serial, 0) % kLemmingFrames);
}

// Uses number 1 of the lemming where LemmingFrame uses number 0, so its place and its frame come
// from separate hashes.
uint8_t NewLemmingX(uint64_t seed, uint16_t serial) {
    return uint8_t(kWellLeft + Mix(seed, serial, 1) % kNewLemmingRange);
}

TaskState StartTaskState(uint8_t task, uint8_t baseLevel, uint64_t seed) {
    TaskState state = {};
    state.well = EmptyWell();
    state.seed = seed;
    const uint8_t* record = TaskRecordOf(task);
    std::copy(record + kTaskQuotaOffset, record + kTaskQuotaOffset + kQuotaKinds, state.counters);
    const uint8_t goalByte = record[kTaskGoalByteOffset];
    const uint8_t count = uint8_t(goalByte >> kGoalByteCountShift);
    // A count of zero means the task has no counted goal, and the survive bit is then ignored.
    // Survive and rocks share one counter, so a task starts with at most one of them.
    if (count > 0) {
        const bool survive = (goalByte & kGoalByteSurvive) != 0;
        state.counters[kCounterKind] = survive ? kCountedSurvive : kCountedRocks;
        state.counters[kCounterRemaining] =
            survive ? uint8_t(count * kPiecesPerSurviveCount) : count;
        state.goals |= survive ? GoalSurvive : GoalRocks;
    }
    // Reads the counters copied from the record above; a task whose quota is all zeros never opens
    // the quota goal.
    if (!QuotaDone(state)) state.goals |= GoalQuota;
    if (goalByte & kGoalByteKill) state.goals |= GoalKill;
    if (goalByte & kGoalByteSave) state.goals |= GoalSave;
    // A survive task ignores `baseLevel`.
    state.level = (state.goals & GoalSurvive) ? kSurviveLevel : baseLevel;
    // The scan order, bottom row first and left to right, fixes the number of each lemming and so
    // its random frame. It also means that the rows below are already in the well when a lemming
    // is placed.
    for (int row = kLowestLayoutRow; row >= kLayoutTopRow; --row) {
        for (int column = 0; column < kWellColumns; ++column) {
            const uint8_t v = LayoutCell(record, row, column);
            const uint16_t bit = uint16_t(1u << column);
            if (v >= 1 && v <= 7) state.well.solid[row] |= bit;
            if (v >= kLayoutFirstRock) {
                // A rock sets both masks, because RowIsFull and IsSolid look at `solid` alone.
                state.well.solid[row] |= bit;
                state.well.rocks[row] |= bit;
            }
            if (v >= kLayoutFirstLemmings && v < kLayoutFirstRock) {
                // The cell's value above kLayoutFirstLemmings is the number of lemmings:
                // kLayoutFirstLemmings + 2 puts two at the same spot, each with its own number.
                for (int n = kLayoutFirstLemmings; n < v; ++n) {
                    AddLemming(state, uint8_t(kWellLeft + 2 + kCellWidth * column),
                               uint8_t(kCellHeight * row));
                }
            }
        }
    }
    return state;
}

LockOutcome PlayLock(TaskState& state, const Placement& place) {
    LockOutcome outcome = {};
    LockPlacement(state.well, place);
    ++state.locks;
    // The survive count drops before the crush, so the lock that uses it up can leave the kill
    // goal alone in `goals` and finish that one too.
    if (state.goals & GoalSurvive) {
        uint8_t& left = state.counters[kCounterRemaining];
        if (left > 0) --left;
        if (left == 0) state.goals &= uint8_t(~GoalSurvive);
    }
    outcome.crushed = CrushLemmings(state);
    state.killed = uint16_t(state.killed + outcome.crushed);
    // The kill goal closes only at a lock that itself crushes the last lemming while no other goal
    // is open. This runs before the rows are cleared, so the new lemmings of this lock cannot
    // spoil it.
    if (outcome.crushed > 0 && state.lemmings.empty() && state.goals == GoalKill) state.goals = 0;
    ClearRows(state, outcome);
    if (outcome.rows > 0) CountRows(state, outcome);
    const uint16_t taskLines = state.lines;
    // The line total already includes this lock's rows. The level goes up by at most one per lock,
    // whatever the number of rows.
    if (LevelRises(state.level, taskLines)) ++state.level;
    return outcome;
}

// Higher levels fall faster: level 3 waits 7 ticks, level 9 waits 1.
uint8_t FallDelay(const TaskState& state) {
    return uint8_t(10 - state.level);
}

bool IsFinished(const TaskState& state) {
    return state.goals == 0;
}

}  // namespace task_check
