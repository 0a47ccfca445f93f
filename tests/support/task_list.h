// SPDX-License-Identifier: GPL-2.0-or-later
// The 50 tasks as the task list describes them: quota, what each layout holds and the
// goals in words.
#pragma once

#include <cstdint>

#include "assets/tasks.h"
#include "frontend/task_mode.h"

// What each layout holds and the goals of each task, in the words of the task list.
struct TaskFacts {
    uint8_t quota[4];
    uint8_t cubes;
    uint8_t rocks;
    uint8_t lemmings;
    const char* goals;
};

extern const TaskFacts kTasks[kTaskCount];

struct Goals {
    uint8_t bits = 0;
    uint8_t kind = kCountedNone;
    uint8_t remaining = 0;
    bool bonus = false;
};

// The goals, counted goal and bonus flag of a goals text such as "quota, rocks 4, kill".
Goals ParseGoals(const char* text);
