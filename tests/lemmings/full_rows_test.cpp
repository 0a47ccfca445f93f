// SPDX-License-Identifier: GPL-2.0-or-later
// Clearing full rows: which go, what they score, the well's picture and the lemmings held
// still meanwhile.
#include "lemmings/full_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gfx/frame_buffer.h"
#include "lemmings/lemmings.h"
#include "tests/support/board_text.h"

namespace {

// In the row texts X is a cube, R a rock and a dot an empty cell. Each case compares the bottom
// rows before and after, the two counts and the points.
TEST(ClearFullRowsTest, RemovesFullRowsFromTheBottomUp) {
    struct Case {
        const char* name;
        std::vector<std::string> before;  // bottom rows
        std::vector<std::string> after;   // the same number of bottom rows
        uint16_t rows;
        uint16_t rockRows;
        int32_t points;
    };
    // The points are multiples of 1745: one row gives 1745, two give 3490 whether adjacent or not,
    // the three with rocks give 4 * 1745 = 6980, and four give 8 * 1745 = 13960. With five full
    // rows the lowest four go and the fifth moves down to the bottom, still full.
    const Case cases[] = {
        {"none", {"X.X.......", "XXXXXXXXX."}, {"X.X.......", "XXXXXXXXX."}, 0, 0, 0},
        {"split by a partial row",
         {".X........", "XXXXXXXXXX", "X.XX......", "XXXXXXXXXX"},
         {"..........", "..........", ".X........", "X.XX......"},
         2,
         0,
         3490},
        {"adjacent",
         {"...X......", "XXXXXXXXXX", "XXXXXXXXXX"},
         {"..........", "..........", "...X......"},
         2,
         0,
         3490},
        {"rock rows counted once",
         {"XXXXXXXXXX", "XRRRXXXXXX", "RXXXXXXXXR", "X........."},
         {"..........", "..........", "..........", "X........."},
         3,
         2,
         6980},
        {"at most four",
         {"XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX"},
         {"..........", "..........", "..........", "..........", "XXXXXXXXXX"},
         4,
         0,
         13960},
        {"one", {"..X.......", "XXXXXXXXXX"}, {"..........", "..X......."}, 1, 0, 1745},
    };
    for (const Case& c : cases) {
        Playfield board = Board(c.before);
        // ClearFullRows adds to these counts, so they start from zero for each case.
        uint16_t rows = 0;
        uint16_t rockRows = 0;
        EXPECT_EQ(ClearFullRows(board, rows, rockRows), c.points) << c.name;
        EXPECT_EQ(rows, c.rows) << c.name;
        EXPECT_EQ(rockRows, c.rockRows) << c.name;
        // The last text belongs to the row just above the floor: two texts cover kFloorRow - 2 and
        // kFloorRow - 1.
        const uint8_t top = uint8_t(kFloorRow - c.after.size());
        for (size_t i = 0; i < c.after.size(); ++i) {
            EXPECT_EQ(RowText(board, uint8_t(top + i)), c.after[i]) << c.name << " row " << i;
        }
        EXPECT_EQ(RowText(board, 0), "..........") << c.name;
        // The floor is neither counted as a full row nor moved by the clearing.
        EXPECT_EQ(RowFullness(kFloorRow, board), 0);
        EXPECT_EQ(PlayfieldCell(board, 0, kFloorRow), CellFloor);
    }
}

TEST(ClearFullRowsTest, AddsToTheCallersCounts) {
    Playfield board = Board({"RXXXXXXXXX"});
    uint16_t rows = 5;
    uint16_t rockRows = 2;
    // One full row holding a rock raises both counts, from 5 to 6 and from 2 to 3.
    ClearFullRows(board, rows, rockRows);
    EXPECT_EQ(rows, 6);
    EXPECT_EQ(rockRows, 3);
}

TEST(ClearFullRowsTest, AFullRowZeroStays) {
    // Each row has a gap in the last column, and then row 0 alone is filled, so it is the only
    // full row on the board.
    Playfield board = Board(std::vector<std::string>(24, "XXXXXXXXX."));
    for (uint8_t c = 0; c < kWellColumns; ++c) PlayfieldCell(board, c, 0) = CellCube;
    uint16_t rows = 0;
    uint16_t rockRows = 0;
    EXPECT_EQ(ClearFullRows(board, rows, rockRows), 0);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(RowText(board, 0), "XXXXXXXXXX");
}

TEST(ClearFullRowsTest, MovesTheWellPictureDownAndRestoresTheLemmingCount) {
    uint8_t* screen = FrameBuffer();
    std::fill(screen, screen + kScreenWidth * kScreenHeight, 0);
    screen[8 * 20 * kScreenWidth + 130] = 9;  // a pixel in row 20, above the full row
    screen[3 * kScreenWidth + 150] = 9;       // a pixel in the top band
    screen[8 * 23 * kScreenWidth + 60] = 5;   // outside the well
    Playfield board = Board({"..X.......", "XXXXXXXXXX"});
    // A value other than zero, so that a count left at zero by the clearing would show.
    LemmingCount = 7;
    uint16_t rows = 0;
    uint16_t rockRows = 0;
    ClearFullRows(board, rows, rockRows);
    EXPECT_EQ(LemmingCount, 7);
    EXPECT_EQ(screen[(8 * 21) * kScreenWidth + 130], 9);
    EXPECT_EQ(screen[(3 + 8) * kScreenWidth + 150], 9);
    // The screen was filled with 0, so 16 proves that the band was painted and not merely left
    // alone.
    EXPECT_EQ(screen[3 * kScreenWidth + 150], 16);  // the top band is blanked
    EXPECT_EQ(screen[8 * 23 * kScreenWidth + 60], 5);
    LemmingCount = 0;
}

}  // namespace
