// SPDX-License-Identifier: GPL-2.0-or-later
// The built-in task table: every task's quota and goal byte, what each layout holds, the
// rows of rock that a rocks goal counts, and the three layouts that are fixed cell for cell.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "assets/tasks.h"

namespace {

// A record is four quota bytes, the goal byte, then 17 rows of five bytes with two cells to a
// byte. That makes 5 + 17 * 5 = 90 bytes, and the layout covers board rows 7 to 23. Every reader
// below relies on these offsets.
constexpr int kQuotaOffset = 0;
constexpr int kGoalByteOffset = 4;
constexpr int kLayoutOffset = 5;
constexpr int kLayoutRows = 17;
constexpr int kFirstLayoutRow = 7;
constexpr int kColumns = 10;

// What one task must hold: the two goal fields are compared with the record's raw bytes, the three
// totals with sums over its layout cells.
struct TaskGoals {
    int task;
    int quota[4];
    int goal_byte;
    int cubes;
    int rocks;
    int lemmings;
};

// More entries than kTaskCount do not compile, but fewer would leave zeroed ones at the end, and
// their task 0 makes Record point in front of the table.
const TaskGoals kGoals[kTaskCount] = {
    {1, {10, 0, 0, 0}, 0x00, 0, 0, 0},    {2, {3, 2, 1, 0}, 0x40, 0, 30, 0},
    {3, {5, 3, 1, 0}, 0x02, 20, 0, 10},   {4, {1, 1, 1, 1}, 0x40, 14, 22, 0},
    {5, {0, 0, 0, 0}, 0x04, 18, 0, 10},   {6, {0, 0, 0, 0}, 0x11, 0, 0, 0},
    {7, {10, 5, 3, 1}, 0x40, 0, 20, 0},   {8, {10, 5, 0, 0}, 0x10, 30, 2, 0},
    {9, {0, 0, 0, 0}, 0x12, 18, 2, 16},   {10, {5, 0, 0, 0}, 0x29, 0, 0, 0},
    {11, {20, 10, 5, 2}, 0x00, 68, 0, 0}, {12, {0, 0, 0, 0}, 0x52, 0, 15, 10},
    {13, {0, 0, 0, 0}, 0x90, 0, 45, 0},   {14, {16, 8, 4, 2}, 0x10, 52, 2, 0},
    {15, {1, 1, 1, 1}, 0x02, 22, 0, 4},   {16, {0, 0, 0, 0}, 0x04, 72, 0, 0},
    {17, {0, 0, 0, 0}, 0x82, 0, 26, 12},  {18, {10, 0, 0, 0}, 0x21, 14, 0, 0},
    {19, {0, 0, 0, 0}, 0x40, 27, 4, 0},   {20, {99, 0, 0, 0}, 0x08, 0, 0, 0},
    {21, {1, 2, 3, 4}, 0x00, 74, 0, 0},   {22, {20, 10, 5, 0}, 0x00, 52, 0, 0},
    {23, {1, 9, 1, 7}, 0x00, 38, 0, 0},   {24, {0, 0, 0, 0}, 0x72, 22, 11, 8},
    {25, {15, 0, 0, 0}, 0x31, 18, 0, 0},  {26, {0, 0, 0, 0}, 0x04, 22, 0, 8},
    {27, {0, 0, 0, 0}, 0x50, 0, 25, 0},   {28, {1, 2, 3, 5}, 0x00, 24, 0, 0},
    {29, {0, 0, 0, 0}, 0x70, 0, 30, 0},   {30, {0, 0, 0, 0}, 0x0A, 45, 0, 10},
    {31, {0, 0, 0, 0}, 0x04, 61, 0, 0},   {32, {0, 0, 0, 0}, 0x90, 0, 41, 0},
    {33, {0, 0, 0, 3}, 0x02, 24, 0, 6},   {34, {10, 10, 10, 0}, 0x00, 80, 0, 0},
    {35, {0, 0, 0, 0}, 0x21, 32, 0, 0},   {36, {0, 0, 0, 0}, 0xB2, 6, 58, 8},
    {37, {0, 0, 0, 0}, 0x14, 50, 1, 0},   {38, {1, 1, 1, 1}, 0xD2, 9, 17, 18},
    {39, {0, 0, 0, 10}, 0x00, 59, 0, 0},  {40, {1, 1, 1, 1}, 0x59, 20, 0, 0},
    {41, {0, 0, 0, 0}, 0x02, 25, 0, 16},  {42, {1, 2, 4, 8}, 0xF0, 2, 34, 7},
    {43, {0, 0, 0, 0}, 0x04, 53, 0, 3},   {44, {2, 8, 3, 1}, 0x02, 61, 0, 0},
    {45, {7, 5, 3, 1}, 0x71, 16, 0, 0},   {46, {1, 9, 9, 6}, 0x02, 46, 0, 7},
    {47, {0, 0, 0, 0}, 0xF4, 24, 64, 0},  {48, {0, 0, 0, 7}, 0x00, 69, 0, 0},
    {49, {0, 0, 0, 0}, 0xC2, 67, 14, 6},  {50, {50, 0, 0, 0}, 0xAB, 22, 0, 0},
};

// Tasks are numbered from 1 here, as the player sees them, so task 1 is the record at offset 0.
const uint8_t* Record(int task) {
    return TaskTable + (task - 1) * kTaskRecordSize;
}

// The nibble of cell (column, board row): the even column in the low nibble.
int Cell(int task, int column, int row) {
    // The row must be 7 to 23, since nothing checks it and a lower one reads the quota or the
    // record before. Row 23, column 9 gives 5 + 16 * 5 + 4 = 89, the record's last byte.
    const uint8_t byte = Record(task)[kLayoutOffset + (row - kFirstLayoutRow) * 5 + column / 2];
    return column % 2 == 0 ? byte & 0x0F : byte >> 4;
}

// Cell values fall into ranges: 0 is empty, 1 to 7 a cube, 9 to 11 one to three lemmings, 12 to 15
// rock. An 8 counts as none of these.
bool IsCube(int v) {
    return v >= 1 && v <= 7;
}
bool IsRock(int v) {
    return v >= 12;
}
// One cell can hold several lemmings, so this returns a number and not a yes or no: 0xA counts as
// two.
int Lemmings(int v) {
    return v >= 8 && v <= 11 ? v - 8 : 0;
}

// A board row written as in the design notes: one hex digit per cell from the left wall.
std::string Row(int task, int row) {
    std::string text;
    for (int column = 0; column < kColumns; ++column) {
        // The cell value indexes the digit string directly; a nibble cannot exceed 15, so the
        // index stays inside it.
        text += "0123456789ABCDEF"[Cell(task, column, row)];
    }
    return text;
}

TEST(TaskTableTest, QuotaAndGoalByteOfEveryTask) {
    for (const TaskGoals& goals : kGoals) {
        SCOPED_TRACE(goals.task);
        const uint8_t* record = Record(goals.task);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(record[kQuotaOffset + k], goals.quota[k]);
        EXPECT_EQ(record[kGoalByteOffset], goals.goal_byte);
    }
}

// Task 9 shows the sums: its bottom row 1AAAAAAAA1 gives 2 cubes and 8 * 2 = 16 lemmings, and the
// three rows above add 16 cubes and 2 rocks, which makes 18, 2 and 16.
TEST(TaskTableTest, EveryLayoutHoldsItsCubesRocksAndLemmings) {
    for (const TaskGoals& goals : kGoals) {
        SCOPED_TRACE(goals.task);
        int cubes = 0, rocks = 0, lemmings = 0;
        for (int row = kFirstLayoutRow; row < kFirstLayoutRow + kLayoutRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const int v = Cell(goals.task, column, row);
                cubes += IsCube(v);
                rocks += IsRock(v);
                lemmings += Lemmings(v);
            }
        }
        EXPECT_EQ(cubes, goals.cubes);
        EXPECT_EQ(rocks, goals.rocks);
        EXPECT_EQ(lemmings, goals.lemmings);
        // A limit on top of the exact totals, so a new kGoals entry cannot raise a task above 20
        // lemmings; the highest now is 18, in task 38.
        EXPECT_LE(lemmings, 20);
    }
}

TEST(TaskTableTest, ARocksGoalCountsTheRowsThatHoldRocks) {
    for (const TaskGoals& goals : kGoals) {
        // The goal byte's high nibble is the number of rows with rock: task 2 has 0x40, and its 30
        // rocks lie in 4 rows.
        const int count = goals.goal_byte >> 4;
        // With bit 0 set the high nibble is not a count of rock rows: task 6 has 0x11 and no rock
        // at all, so comparing it would fail.
        if (count == 0 || (goals.goal_byte & 1)) continue;
        SCOPED_TRACE(goals.task);
        int rock_rows = 0;
        for (int row = kFirstLayoutRow; row < kFirstLayoutRow + kLayoutRows; ++row) {
            bool rock = false;
            for (int column = 0; column < kColumns; ++column) {
                rock = rock || IsRock(Cell(goals.task, column, row));
            }
            // A row adds one however many rocks it holds.
            rock_rows += rock;
        }
        EXPECT_EQ(rock_rows, count);
    }
}

TEST(TaskTableTest, NoLayoutRowIsFull) {
    for (int task = 1; task <= kTaskCount; ++task) {
        for (int row = kFirstLayoutRow; row < kFirstLayoutRow + kLayoutRows; ++row) {
            int solid = 0;
            for (int column = 0; column < kColumns; ++column) {
                const int v = Cell(task, column, row);
                // Lemming cells count as gaps here, so task 9's bottom row, with all ten cells in
                // use, has only two solid ones.
                solid += IsCube(v) || IsRock(v);
            }
            EXPECT_LT(solid, kColumns) << "task " << task << ", row " << row;
        }
    }
}

// The rows run down from board row first_row. Each of the layouts below ends on row 23, so
// together with the empty rows above it the whole layout is compared.
struct FixedLayout {
    int task;
    int first_row;
    std::vector<std::string> rows;
};

TEST(TaskTableTest, TheStaircasePyramidAndValleyLayoutsCellForCell) {
    const FixedLayout layouts[] = {
        {2, 20, {"CCCCCC0000", "CCCCCCC000", "CCCCCCCC00", "CCCCCCCCC0"}},
        {3, 19, {"0000990000", "0009229000", "0092332900", "0923443290", "9234554329"}},
        {9, 20, {"C74100147C", "7410000147", "4100000014", "1AAAAAAAA1"}},
    };
    for (const FixedLayout& layout : layouts) {
        SCOPED_TRACE(layout.task);
        for (int row = kFirstLayoutRow; row < layout.first_row; ++row) {
            EXPECT_EQ(Row(layout.task, row), "0000000000") << "row " << row;
        }
        for (size_t i = 0; i < layout.rows.size(); ++i) {
            EXPECT_EQ(Row(layout.task, layout.first_row + int(i)), layout.rows[i]);
        }
    }
}

// Compares raw bytes without Cell or Row, so a mistake in their nibble order cannot hide here. The
// row C74100147C starts with the byte 0x7C, because column 0 sits in the low nibble.
TEST(TaskTableTest, TheValleyRecordByteForByte) {
    const uint8_t bottom[] = {0x7C, 0x14, 0x00, 0x41, 0xC7, 0x47, 0x01, 0x00, 0x10, 0x74,
                              0x14, 0x00, 0x00, 0x00, 0x41, 0xA1, 0xAA, 0xAA, 0xAA, 0x1A};
    const uint8_t* record = Record(9);
    // Bytes 0 to 69 are the quota, the goal byte and the 13 empty rows 7 to 19; only the goal byte
    // is not zero.
    for (int i = 0; i < kLayoutOffset + 13 * 5; ++i) {
        const uint8_t expected = i == kGoalByteOffset ? 0x12 : 0;
        EXPECT_EQ(record[i], expected) << i;
    }
    // The last four rows, 20 to 23, fill bytes 70 to 89.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(record[kLayoutOffset + 65 + i], bottom[i]) << i;
}

}  // namespace
