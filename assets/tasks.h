// SPDX-License-Identifier: GPL-2.0-or-later
// The 50 built-in tasks, 90-byte TaskRecords in order.
#pragma once

#include <cstdint>

constexpr int kTaskCount = 50;
constexpr int kTaskRecordSize = 90;
extern const uint8_t TaskTable[kTaskCount * kTaskRecordSize];
