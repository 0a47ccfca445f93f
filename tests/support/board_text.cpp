// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/board_text.h"

// Converts between text rows and playfield cells. The first string goes to kFloorRow minus the
// number of strings, so two strings fill rows 22 and 23. Each string needs at least kWellColumns
// characters, and any character other than 'X' or 'R' gives a free cell.
Playfield Board(const std::vector<std::string>& bottomRows) {
    Playfield board = {};
    for (uint8_t c = 0; c < kWellColumns; ++c) PlayfieldCell(board, c, kFloorRow) = CellFloor;
    uint8_t row = uint8_t(kFloorRow - bottomRows.size());
    for (const std::string& text : bottomRows) {
        for (uint8_t c = 0; c < kWellColumns; ++c) {
            const char cell = text[c];
            PlayfieldCell(board, c, row) = cell == 'X' ? CellCube : cell == 'R' ? CellRock : 0;
        }
        ++row;
    }
    return board;
}

std::string RowText(const Playfield& board, uint8_t row) {
    std::string text;
    for (uint8_t c = 0; c < kWellColumns; ++c) {
        const uint8_t cell = board.cells[row * kWellColumns + c];
        text += cell == CellCube ? 'X' : cell == CellRock ? 'R' : cell == 0 ? '.' : '?';
    }
    return text;
}
