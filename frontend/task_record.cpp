// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontend/task_record.h"

#include "assets/tasks.h"

// Indexes the flat TaskTable by task number, so task 2's record starts 180 bytes in.
const uint8_t* TaskRecordOf(uint8_t task) {
    return TaskTable + task * kTaskRecordSize;
}

uint8_t TaskGoalByte(uint8_t task) {
    return TaskRecordOf(task)[kTaskGoalByteOffset];
}
