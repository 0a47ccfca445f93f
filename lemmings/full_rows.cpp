// SPDX-License-Identifier: GPL-2.0-or-later
#include "lemmings/full_rows.h"

#include "assets/palette.h"
#include "gfx/frame_buffer.h"
#include "lemmings/lemmings.h"

namespace {

// Every row above `row` moves down by one; row 0 becomes empty.
void DropRowsAbove(Playfield& board, uint8_t row) {
    for (uint8_t r = row; r >= 1; --r) {
        for (uint8_t c = 0; c < kWellColumns; ++c) {
            PlayfieldCell(board, c, r) = PlayfieldCell(board, c, uint8_t(r - 1));
        }
    }
    for (uint8_t c = 0; c < kWellColumns; ++c) {
        PlayfieldCell(board, c, 0) = CellEmpty;
    }
}

// Removes one full row from the board and from the screen, with the lemmings held still.
void RemoveRow(Playfield& board, uint8_t row) {
    const uint8_t savedLemmingCount = LemmingCount;
    LemmingCount = 0;
    DropRowsAbove(board, row);
    ScrollRectDown(kWellLeft, 0, kWellRight, int16_t(kCellHeight * row - 1), kCellHeight);
    FillRect(kWellLeft, 0, kWellRight, kCellHeight - 1, kRampBlack);
    LowerLemmingsAbove(row);
    LemmingCount = savedLemmingCount;
}

constexpr int32_t kOneRowPoints = 1745;

}  // namespace

int32_t ClearFullRows(Playfield& board, uint16_t& rows, uint16_t& rockRows) {
    uint8_t row = kWellRows - 1;
    uint8_t removed = 0;
    while (row > 0 && removed < kMostRowsPerLock) {
        const uint8_t fullness = RowFullness(row, board);
        if (fullness == 0) {
            --row;
            continue;
        }
        ++removed;
        ++rows;
        if (fullness > 1) ++rockRows;
        RemoveRow(board, row);
    }
    if (removed == 0) return 0;
    return kOneRowPoints << (removed - 1);
}
