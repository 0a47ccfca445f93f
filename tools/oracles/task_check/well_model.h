// SPDX-License-Identifier: GPL-2.0-or-later
// The well as the checker sees it: one bit per cell, the pieces in their four turns and every
// place where a piece can come to rest from the spawn place, found by trying the player's
// moves (left, right, turn, fall) within the time that each row of the fall leaves for them.
#pragma once

#include <cstdint>
#include <vector>

#include "game/playfield.h"

namespace task_check {

constexpr uint16_t kFullRow = 0x3FF;

struct Well {
    uint16_t solid[kFloorRow + 1];  // bit c: column c holds a cube, a rock or the floor
    uint16_t rocks[kFloorRow + 1];  // bit c: column c holds a rock
};

Well EmptyWell();
bool IsSolid(const Well& well, int column, int row);

// The shape of `kind` after `turns` forward turns from its spawn shape.
const PieceShape& TurnedShape(uint8_t kind, uint8_t turns);

bool ShapeFits(const Well& well, const PieceShape& cells, int column, int row);

// A place where a piece locks: its kind, turns and origin, and how many moves and turns the
// player makes to bring it there.
struct Placement {
    uint8_t kind;
    uint8_t turns;
    int8_t column;
    int8_t row;
    uint8_t moves;
};

// Every distinct resting place of `kind` reachable from the spawn place when the player can
// make `movesPerRow` moves or turns while the piece stands in one row. Empty when the piece
// does not fit at the spawn place.
std::vector<Placement> RestingPlaces(const Well& well, uint8_t kind, uint8_t movesPerRow);

// Writes the piece's cells inside the well into `well`.
void LockPlacement(Well& well, const Placement& place);

// The four cells of a placed piece (rows may lie above the well).
struct Footprint {
    int8_t row[kPieceCells];
    int8_t column[kPieceCells];
};
Footprint FootprintOf(const Placement& place);

bool RowIsFull(const Well& well, int row);
// Removes `row`: every row above moves down by one and row 0 becomes empty.
void RemoveRow(Well& well, int row);

}  // namespace task_check
