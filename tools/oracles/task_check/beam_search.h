// SPDX-License-Identifier: GPL-2.0-or-later
// A beam search for a way to meet a task's goals: at every piece the player may pick any of
// the seven kinds (an optimistic stand-in for the random sequence), any resting place the
// moves can reach at the current speed, and the moment of the lock within the time the fall
// leaves, which decides where the walking lemmings are when the piece comes down.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/oracles/task_check/piece_play.h"

namespace task_check {

struct SearchSettings {
    int beamWidth = 48;
    int mostPieces = 700;
    uint8_t baseLevel = 0;
    uint64_t seed = 1;
};

struct SearchResult {
    bool finished = false;
    std::vector<PlayedPiece> pieces;  // the best line of play found, finished or not
    TaskState start;
};

SearchResult SearchTask(uint8_t task, const SearchSettings& settings);

}  // namespace task_check
