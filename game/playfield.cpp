// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/playfield.h"

#include "game/random.h"
#include "gfx/frame_buffer.h"

// Keeps the rules of the well: where a piece fits, how it turns, what locking leaves behind and
// how cells are drawn. Board and screen are separate: LockPiece changes cells without drawing,
// DrawPiece and ErasePiece touch only pixels, and FillStartingRows does both. The board stores no
// colours, so a locked cube's colour exists on the screen alone. RotatePiece and LockPiece test no
// collisions; that is the work of PieceFits.
Piece CurrentPiece = {};

const CellOffset PieceShapes[kPieceKinds][kPieceCells] = {
    {{0, 2}, {0, 1}, {0, 0}, {-1, 0}},   // XO / .X / .X
    {{-1, 1}, {0, 1}, {0, 0}, {-1, 0}},  // XO / XX
    {{-1, 0}, {0, 1}, {0, 0}, {1, 0}},   // XOX / .X.
    {{-1, 0}, {0, 1}, {0, 0}, {1, 1}},   // XO. / .XX
    {{-2, 0}, {-1, 0}, {0, 0}, {1, 0}},  // XXOX
    {{-1, 1}, {-1, 0}, {0, 1}, {1, 1}},  // X.. / XXX, the origin right of the top cell
    {{-1, 1}, {0, 1}, {0, 0}, {1, 0}},   // .OX / XX.
};

const CellOffset PreviewOffsets[kPieceKinds] = {
    {-1, -1}, {0, 1}, {-5, 3}, {-5, 3}, {0, 7}, {-4, 2}, {-4, 3},
};

namespace {

// The preview box and the place of a spawn shape's origin in it.
constexpr int16_t kPreviewLeft = 5, kPreviewTop = 35, kPreviewRight = 44, kPreviewBottom = 65;
constexpr int16_t kPreviewOriginX = 25, kPreviewOriginY = 40;

// One cube: a filled cell in colour k with its inner part in colour k + 8.
void DrawCubeAt(int16_t x, int16_t y, uint8_t colour) {
    // The second fill is one pixel smaller on every side, which leaves a one-pixel frame around a
    // 7 by 6 inner part.
    FillRect(x, y, x + kCellWidth - 1, y + kCellHeight - 1, colour);
    FillRect(x + 1, y + 1, x + kCellWidth - 2, y + kCellHeight - 2, uint8_t(colour + 8));
}

int16_t CellX(int16_t column) {
    return int16_t(kWellLeft + kCellWidth * column);
}

int16_t CellY(int16_t row) {
    return int16_t(kCellHeight * row);
}

}  // namespace

bool PieceFits(int16_t column, int16_t row, const PieceShape& cells, const Playfield& board) {
    for (const CellOffset& cell : cells) {
        const int16_t c = int16_t(column + cell.dx);
        const int16_t r = int16_t(row + cell.dy);
        if (c < 0 || c >= kWellColumns) return false;
        // Cells above the top count as free, so a piece may spawn or turn partly out of sight. The
        // side walls are tested first and so hold up there too.
        if (r < 0) continue;
        if (r >= kFloorRow) return false;
        if (board.cells[r * kWellColumns + c] != CellEmpty) return false;
    }
    return true;
}

void DrawCube(uint8_t column, uint8_t row, uint8_t colour) {
    DrawCubeAt(CellX(column), CellY(row), colour);
}

void DrawPiece(int16_t column, int16_t row, const PieceShape& cells, uint8_t colour) {
    for (const CellOffset& cell : cells) {
        const int16_t r = int16_t(row + cell.dy);
        if (r < 0) continue;
        DrawCubeAt(CellX(int16_t(column + cell.dx)), CellY(r), colour);
    }
}

// Blanks whole cells, so it needs the position and shape the piece was last drawn with.
void ErasePiece(int16_t column, int16_t row, const PieceShape& cells) {
    for (const CellOffset& cell : cells) {
        const int16_t r = int16_t(row + cell.dy);
        if (r < 0) continue;
        const int16_t x = CellX(int16_t(column + cell.dx));
        const int16_t y = CellY(r);
        FillRect(x, y, x + kCellWidth - 1, y + kCellHeight - 1, 0);
    }
}

void RotatePiece(PieceShape& cells, uint8_t direction) {
    for (CellOffset& cell : cells) {
        const int8_t dx = cell.dx;
        const int8_t dy = cell.dy;
        if (direction == kRotateForward) {
            // A quarter turn with a shift of one cell: (1, 0) becomes (-1, -1), and the other
            // branch takes (-1, -1) back to (1, 0). The two undo each other exactly, and four
            // turns one way restore the shape.
            cell = {int8_t(dy - 1), int8_t(-dx)};
        } else {
            cell = {int8_t(-dy), int8_t(dx + 1)};
        }
    }
}

void LockPiece(int16_t column, int16_t row, const PieceShape& cells, Playfield& board) {
    for (const CellOffset& cell : cells) {
        const int16_t c = int16_t(column + cell.dx);
        const int16_t r = int16_t(row + cell.dy);
        // Cells above the top have no place in the array; they are dropped, and the rest of the
        // piece still locks.
        if (r < 0 || r >= kFloorRow || c < 0 || c >= kWellColumns) continue;
        board.cells[r * kWellColumns + c] = CellCube;
    }
}

void FillStartingRows(Playfield& board, uint8_t height) {
    for (uint8_t& cell : board.cells) cell = CellEmpty;
    for (uint8_t c = 0; c < kWellColumns; ++c) PlayfieldCell(board, c, kFloorRow) = CellFloor;
    if (height > kWellRows - 1) height = kWellRows - 1;  // row 0 always stays free
    // A height of 3 fills rows 21..23; a height of 0 leaves the well empty.
    for (uint8_t r = uint8_t(kFloorRow - height); r < kFloorRow; ++r) {
        for (uint8_t colour = 1; colour <= 7; ++colour) {
            // Columns may repeat, and then the later colour is drawn over the earlier. Seven draws
            // for ten columns mean that no row starts full.
            const uint8_t c = uint8_t(RandomBelow(kWellColumns));
            PlayfieldCell(board, c, r) = CellCube;
            DrawCube(c, r, colour);
        }
    }
}

uint8_t RowFullness(uint8_t row, const Playfield& board) {
    uint8_t cubes = 0;
    uint8_t rocks = 0;
    for (uint8_t c = 0; c < kWellColumns; ++c) {
        const uint8_t cell = board.cells[row * kWellColumns + c];
        if (cell == CellCube) ++cubes;
        if (cell == CellRock) ++rocks;
    }
    // Adding 1 tells a full row without rocks from one that is not full: 8 cubes and 2 rocks give
    // 3, 9 cubes and a gap give 0.
    return cubes + rocks == kWellColumns ? uint8_t(1 + rocks) : 0;
}

void ShowNextPiece(uint8_t kind) {
    FillRect(kPreviewLeft, kPreviewTop, kPreviewRight, kPreviewBottom, 0);
    const CellOffset nudge = PreviewOffsets[kind];
    for (const CellOffset& cell : PieceShapes[kind]) {
        // For kind 4 the cubes span x 7..42 in the box's 5..44, two pixels free on each side.
        const int16_t x = int16_t(kPreviewOriginX + nudge.dx + kCellWidth * cell.dx);
        const int16_t y = int16_t(kPreviewOriginY + nudge.dy + kCellHeight * cell.dy);
        DrawCubeAt(x, y, uint8_t(kind + 1));
    }
}

void ResetPlayfield() {
    CurrentPiece = {};
}
