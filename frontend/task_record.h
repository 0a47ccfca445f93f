// SPDX-License-Identifier: GPL-2.0-or-later
// The tasks' records: the layout of a TaskRecord of the TaskTable, and each task's record.
#pragma once

#include <cstdint>

// A TaskRecord of the TaskTable: 90 bytes.
constexpr uint8_t kTaskQuotaOffset = 0;  // 4 x u8: singles, doubles, triples, four-row clears
constexpr uint8_t kQuotaKinds = 4;
constexpr uint8_t kTaskGoalByteOffset = 4;
constexpr uint8_t kTaskLayoutOffset = 5;  // 17 board rows of 5 bytes, two cells a byte
constexpr uint8_t kLayoutRows = 17;
constexpr uint8_t kLayoutRowBytes = 5;
constexpr uint8_t kLayoutTopRow = 7;  // the board row of the layout's first row

// The GoalByte: bits 4..7 a count N of the counted goal; the low bits below.
constexpr uint8_t kGoalByteSurvive = 0x01;  // N counts 20 pieces each, else rows with rocks
constexpr uint8_t kGoalByteKill = 0x02;
constexpr uint8_t kGoalByteSave = 0x04;
constexpr uint8_t kGoalByteBonus = 0x08;
constexpr uint8_t kGoalByteCountShift = 4;

// A layout nibble: 0 free, 1..7 a cube of that colour, 8..11 that many lemmings plus 8 in a
// free cell, 12..15 a rock.
constexpr uint8_t kLayoutFirstLemmings = 8;
constexpr uint8_t kLayoutFirstRock = 12;

// The 90 bytes of task 0..49.
const uint8_t* TaskRecordOf(uint8_t task);
uint8_t TaskGoalByte(uint8_t task);
