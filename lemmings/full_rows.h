// SPDX-License-Identifier: GPL-2.0-or-later
// Clearing the well's full rows with the lemmings in it.
#pragma once

#include <cstdint>

#include "game/playfield.h"

// Removes up to four full rows from the bottom up, from the board and from the screen, and
// returns their points; the lemmings above each row come down with it. Adds the rows
// removed to `rows` and those with rocks to `rockRows`.
// The most rows one lock can clear.
constexpr uint8_t kMostRowsPerLock = 4;

int32_t ClearFullRows(Playfield& board, uint16_t& rows, uint16_t& rockRows);
