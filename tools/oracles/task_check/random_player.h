// SPDX-License-Identifier: GPL-2.0-or-later
// A player of the real game's kind: the pieces come at random, and each is placed knowing only
// it and the next one (the preview), at the best place found by trying every place of both.
// Like most players it does not time a lock to the lemmings' steps: it drops the piece at
// once or lets it fall, whichever crushes the lemmings it means to (or the fewest it must).
#pragma once

#include <cstdint>

#include "tools/oracles/task_check/task_rules.h"

namespace task_check {

struct PlayoutResult {
    bool finished;
    bool toppedOut;
    int pieces;
    TaskState end;
};

PlayoutResult PlayRandomGame(uint8_t task, uint8_t baseLevel, uint64_t seed, int mostPieces);

}  // namespace task_check
