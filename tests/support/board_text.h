// SPDX-License-Identifier: GPL-2.0-or-later
// Boards for tests written as text.
#pragma once

#include <string>
#include <vector>

#include "game/playfield.h"

// A board whose bottom rows (ending with row 23) are given as text, one character a cell:
// '.' free, 'X' cube, 'R' rock. Row 24 is the floor; the rows above the text are free.
Playfield Board(const std::vector<std::string>& bottomRows);
// One row of the board as text in the same characters; '?' for any other cell.
std::string RowText(const Playfield& board, uint8_t row);
