// SPDX-License-Identifier: GPL-2.0-or-later
// The well, the seven kinds of falling piece and the operations on both.
#pragma once

#include <cstdint>

constexpr uint8_t kWellColumns = 10;
constexpr uint8_t kWellRows = 24;  // the visible rows 0..23
constexpr uint8_t kFloorRow = 24;  // never drawn; every cell CellFloor
constexpr uint16_t kPlayfieldCells = kWellColumns * (kWellRows + 1);

constexpr uint8_t CellEmpty = 0;
constexpr uint8_t CellCube = 1;
constexpr uint8_t CellRock = 2;
constexpr uint8_t CellFloor = 13;

// Row-major: the cell of column c and row r is cells[r * 10 + c].
struct Playfield {
    uint8_t cells[kPlayfieldCells];
};

inline uint8_t& PlayfieldCell(Playfield& board, uint8_t column, uint8_t row) {
    return board.cells[row * kWellColumns + column];
}

// Screen geometry of the well: cell (c, r) covers x 115 + 9c .. 123 + 9c, y 8r .. 8r + 7.
constexpr int16_t kWellLeft = 115;
constexpr int16_t kWellRight = 204;
constexpr int16_t kWellBottom = 191;
constexpr int16_t kCellWidth = 9;
constexpr int16_t kCellHeight = 8;

// The place of one cell relative to a piece's origin.
struct CellOffset {
    int8_t dx;
    int8_t dy;
};

constexpr uint8_t kPieceCells = 4;
constexpr uint8_t kPieceKinds = 7;
using PieceShape = CellOffset[kPieceCells];

struct Piece {
    PieceShape cells;  // the current shape, rotation applied
    uint8_t kind;      // 0..6
    uint8_t column;    // of the origin
    uint8_t row;       // of the origin
};

// The falling piece; a global because the animation tick redraws it.
extern Piece CurrentPiece;

// The spawn shape of each kind.
extern const CellOffset PieceShapes[kPieceKinds][kPieceCells];
// A pixel nudge per kind that centres the preview picture in its box.
extern const CellOffset PreviewOffsets[kPieceKinds];

// Where every new piece appears.
constexpr uint8_t kSpawnColumn = 5;
constexpr uint8_t kSpawnRow = 0;

constexpr uint8_t kRotateForward = 0;
constexpr uint8_t kRotateBack = 1;

bool PieceFits(int16_t column, int16_t row, const PieceShape& cells, const Playfield& board);
// Cubes in colour k (frame k, inner k + 8) for every cell inside the well.
void DrawPiece(int16_t column, int16_t row, const PieceShape& cells, uint8_t colour);
void ErasePiece(int16_t column, int16_t row, const PieceShape& cells);
void RotatePiece(PieceShape& cells, uint8_t direction);
void LockPiece(int16_t column, int16_t row, const PieceShape& cells, Playfield& board);
// A new board: empty, the floor row, and random cubes in the bottom `height` rows, drawn.
void FillStartingRows(Playfield& board, uint8_t height);
// 0 if the row is not full, else 1 + its number of rocks.
uint8_t RowFullness(uint8_t row, const Playfield& board);
void ShowNextPiece(uint8_t kind);

// Draws one cube of colour k into cell (column, row) of the well.
void DrawCube(uint8_t column, uint8_t row, uint8_t colour);

// Back to the state a fresh load of the program has (see ResetProgramImage).
void ResetPlayfield();
