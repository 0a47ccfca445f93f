// SPDX-License-Identifier: GPL-2.0-or-later
// One piece played from a task state: the lemmings walk while it falls, the player picks the
// moment of the lock within the time the fall leaves (the one that crushes the fewest
// lemmings when they are to be saved, else the most), and the lock is played out. A player
// with fine timing may lock at any animation step of that time; one without only drops the
// piece at once or lets it fall at the level's pace.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/oracles/task_check/task_rules.h"

namespace task_check {

// Where the lemmings stand at every animation step while one piece falls, and which of them
// each cell of rows 0..23 would crush then.
struct Timeline {
    std::vector<std::vector<Lemming>> positions;
    std::vector<uint32_t> crushMasks;  // per step and cell: a bit per lemming
    int steps = 0;
};

Timeline WalkTimeline(const TaskState& state);

struct PlayedPiece {
    Placement place;
    uint16_t lockStep;
    LockOutcome outcome;
    TaskState after;
};

// Plays `place` from `state`; false when the task is not finished and no piece fits at the
// spawn place afterwards (a top-out).
bool PlayPiece(const TaskState& state, const Timeline& line, const Placement& place,
               bool fineTiming, PlayedPiece& played);

bool AnyPieceFits(const Well& well);

// The animation steps the lemmings walk after a lock until the next piece appears: the
// landing click, a splat and the sound of cleared rows.
int StepsAfterLock(const LockOutcome& outcome);

}  // namespace task_check
