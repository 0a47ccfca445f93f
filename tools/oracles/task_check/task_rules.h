// SPDX-License-Identifier: GPL-2.0-or-later
// One task as the checker plays it: the board, lemmings and goal counters built from the
// task's record, and what one lock does to them, in the game loop's order (the survive count,
// the crushed lemmings and the kill goal, the cleared rows with the rocks and quota counts,
// the new lemmings and the save goal, the level).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/oracles/task_check/lemming_model.h"
#include "tools/oracles/task_check/well_model.h"

namespace task_check {

constexpr uint8_t kMostLemmings = 20;

struct TaskState {
    Well well;
    std::vector<Lemming> lemmings;  // the newest first, as in the game's list
    uint8_t counters[6];            // the quota still required, the counted goal's kind and rest
    uint8_t goals;                  // the open goals, GoalQuota .. GoalSave
    uint8_t level;
    uint16_t lines;
    uint16_t locks;
    uint16_t killed;
    uint16_t created;  // lemmings created so far
    uint64_t seed;     // with `created`, the frame and place of every new lemming
};

// Task 0..49 at the start of its first piece; `seed` fixes the lemmings' random frames and
// the places of the new ones. The n-th lemming of a task gets the same random numbers in
// every line of play, so that no search can pick the lucky ones.
TaskState StartTaskState(uint8_t task, uint8_t baseLevel, uint64_t seed);

struct LockOutcome {
    uint8_t crushed;
    uint8_t rows;
    uint8_t rockRows;
};

// The frame and the x of the lemming numbered `serial` of a task (0 the first created).
uint8_t LemmingFrame(uint64_t seed, uint16_t serial);
uint8_t NewLemmingX(uint64_t seed, uint16_t serial);

// Locks the piece with the lemmings where they stand now and plays the rest of the lock.
LockOutcome PlayLock(TaskState& state, const Placement& place);

// Ticks of the fall delay of one row at the state's level.
uint8_t FallDelay(const TaskState& state);
bool IsFinished(const TaskState& state);

}  // namespace task_check
