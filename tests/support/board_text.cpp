#include "tests/support/board_text.h"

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
