// SPDX-License-Identifier: GPL-2.0-or-later
// How promising a task state is for the search and the player: every open goal costs more
// than all the rest together; then what is left of the quota and the rocks, holes, height and
// roughness of the stack, long-piece wells ready for the largest clear still wanted, and the
// lemmings (to be saved, best under a roof; or the last ones to be killed).
#pragma once

#include "tools/oracles/task_check/task_rules.h"

namespace task_check {

double Evaluate(const TaskState& state);

}  // namespace task_check
