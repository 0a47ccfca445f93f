// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/oracles/task_check/well_model.h"

#include <algorithm>
#include <array>

namespace task_check {

namespace {

// The origin of a piece can stand a little outside the well when its cells do not.
constexpr int kColumnSlack = 3;
constexpr int kColumnSpan = kWellColumns + 2 * kColumnSlack;
constexpr int kRowSlack = 2;
// Covers rows -kRowSlack to kFloorRow; a table index is the row plus kRowSlack, and columns are
// shifted by kColumnSlack in the same way.
constexpr int kRowSpan = kFloorRow + kRowSlack + 1;

struct TurnTable {
    PieceShape shapes[kPieceKinds][4];
};

TurnTable MakeTurnTable() {
    TurnTable table = {};
    for (uint8_t kind = 0; kind < kPieceKinds; ++kind) {
        PieceShape shape;
        std::copy(PieceShapes[kind], PieceShapes[kind] + kPieceCells, shape);
        // The shape is stored before it is rotated, so entry 0 is the spawn shape and entry 3 has
        // had three forward turns.
        for (uint8_t turns = 0; turns < 4; ++turns) {
            std::copy(shape, shape + kPieceCells, table.shapes[kind][turns]);
            RotatePiece(shape, kRotateForward);
        }
    }
    return table;
}

// The table is built at the first call and then shared, so the references that TurnedShape returns
// stay valid.
const TurnTable& Turns() {
    static const TurnTable table = MakeTurnTable();
    return table;
}

struct SearchState {
    uint8_t turns;
    int8_t column;
    int8_t row;
};

// Orders the cells of a footprint so that equal sets of cells compare equal.
uint32_t CellKey(const Placement& place) {
    const Footprint cells = FootprintOf(place);
    std::array<uint32_t, kPieceCells> keys;
    for (int i = 0; i < kPieceCells; ++i) {
        // The slack keeps the number from going negative for cells above the well. With ten
        // columns, row 0 column 3 gives (0 + 2) * 10 + 3 = 23.
        keys[size_t(i)] = uint32_t((cells.row[i] + kRowSlack) * kWellColumns + cells.column[i]);
    }
    std::sort(keys.begin(), keys.end());
    // Each cell number gets one byte of the key, so it must stay below 256; a larger well would
    // need a wider key.
    return keys[0] | keys[1] << 8 | keys[2] << 16 | keys[3] << 24;
}

}  // namespace

// The floor is stored as a full row of `solid` under the playing rows, with no rocks.
Well EmptyWell() {
    Well well = {};
    well.solid[kFloorRow] = kFullRow;
    return well;
}

// Does no range check: `row` must lie in 0..kFloorRow and `column` inside the well.
bool IsSolid(const Well& well, int column, int row) {
    return (well.solid[row] >> column & 1) != 0;
}

const PieceShape& TurnedShape(uint8_t kind, uint8_t turns) {
    return Turns().shapes[kind][turns & 3];
}

bool ShapeFits(const Well& well, const PieceShape& cells, int column, int row) {
    for (const CellOffset& cell : cells) {
        const int c = column + cell.dx;
        const int r = row + cell.dy;
        // The order of these tests matters. The side walls also bind cells above the well, which
        // are otherwise free, and the row is checked at both ends before IsSolid indexes the mask.
        if (c < 0 || c >= kWellColumns) return false;
        if (r < 0) continue;
        if (r >= kFloorRow || IsSolid(well, c, r)) return false;
    }
    return true;
}

std::vector<Placement> RestingPlaces(const Well& well, uint8_t kind, uint8_t movesPerRow) {
    std::vector<Placement> places;
    if (!ShapeFits(well, TurnedShape(kind, 0), kSpawnColumn, kSpawnRow)) return places;
    // For each state the fewest moves spent in its row, and the fewest moves of the whole way.
    static uint8_t spentInRow[4][kColumnSpan][kRowSpan];
    static uint8_t spentInAll[4][kColumnSpan][kRowSpan];
    // The tables are static and keep the last call's values, so they are refilled every time, and
    // calls must not overlap. 0xFF marks a state not yet reached.
    std::fill_n(&spentInRow[0][0][0], sizeof spentInRow, uint8_t(0xFF));
    std::fill_n(&spentInAll[0][0][0], sizeof spentInAll, uint8_t(0xFF));
    std::vector<SearchState> queue;
    // Queues a state only if it lies in the tables, fits, and is reached with fewer moves spent in
    // its row than before. A state may be queued again, since moves left over can open new places;
    // the strictly falling count makes the search end.
    auto visit = [&](uint8_t turns, int column, int row, int inRow, int inAll) {
        if (column + kColumnSlack < 0 || column + kColumnSlack >= kColumnSpan) return;
        if (!ShapeFits(well, TurnedShape(kind, turns), column, row)) return;
        uint8_t& best = spentInRow[turns][column + kColumnSlack][row + kRowSlack];
        uint8_t& total = spentInAll[turns][column + kColumnSlack][row + kRowSlack];
        if (inRow >= best) return;
        best = uint8_t(inRow);
        total = uint8_t(std::min(int(total), std::min(inAll, 255)));
        queue.push_back({turns, int8_t(column), int8_t(row)});
    };
    visit(0, kSpawnColumn, kSpawnRow, 0, 0);
    std::vector<uint32_t> seen;
    for (size_t next = 0; next < queue.size(); ++next) {
        // A copy, not a reference, because visit appends to the queue and may move its storage.
        const SearchState s = queue[next];
        const int inRow = spentInRow[s.turns][s.column + kColumnSlack][s.row + kRowSlack];
        const int inAll = spentInAll[s.turns][s.column + kColumnSlack][s.row + kRowSlack];
        // Sideways moves and turns are tried before the fall test, so a piece standing on
        // something can still slide under an overhang in its row.
        if (inRow < movesPerRow) {
            visit(s.turns, s.column - 1, s.row, inRow + 1, inAll + 1);
            visit(s.turns, s.column + 1, s.row, inRow + 1, inAll + 1);
            visit(uint8_t((s.turns + 1) & 3), s.column, s.row, inRow + 1, inAll + 1);
        }
        if (ShapeFits(well, TurnedShape(kind, s.turns), s.column, s.row + 1)) {
            // Falling costs no move and starts a fresh allowance: with movesPerRow 2 the piece
            // gets two moves in this row and two more in the next.
            visit(s.turns, s.column, s.row + 1, 0, inAll);
            continue;
        }
        const Placement place = {kind, s.turns, s.column, s.row, uint8_t(inAll)};
        const uint32_t key = CellKey(place);
        // Different turns and origins can cover the same cells, as when a half turn leaves a shape
        // looking alike. `seen` and `places` grow together, so the index of a key is also the
        // index of its place.
        const auto found = std::find(seen.begin(), seen.end(), key);
        if (found == seen.end()) {
            seen.push_back(key);
            places.push_back(place);
        } else {
            Placement& kept = places[size_t(found - seen.begin())];
            // The turns and origin found first are kept; only the move count is lowered.
            kept.moves = std::min(kept.moves, place.moves);
        }
    }
    return places;
}

Footprint FootprintOf(const Placement& place) {
    Footprint cells;
    const PieceShape& shape = TurnedShape(place.kind, place.turns);
    for (int i = 0; i < kPieceCells; ++i) {
        cells.row[i] = int8_t(place.row + shape[i].dy);
        cells.column[i] = int8_t(place.column + shape[i].dx);
    }
    return cells;
}

void LockPlacement(Well& well, const Placement& place) {
    const Footprint cells = FootprintOf(place);
    for (int i = 0; i < kPieceCells; ++i) {
        // Cells above the well are dropped, as they have no row to be stored in.
        if (cells.row[i] < 0) continue;
        well.solid[cells.row[i]] = uint16_t(well.solid[cells.row[i]] | 1u << cells.column[i]);
    }
}

// Rocks count towards a full row, because they are in `solid` too.
bool RowIsFull(const Well& well, int row) {
    return well.solid[row] == kFullRow;
}

void RemoveRow(Well& well, int row) {
    // Runs from `row` upwards so that each row is copied before it is overwritten: removing row 2
    // copies 1 into 2, then 0 into 1. `row` must be above the floor row, which has to stay in
    // place.
    for (int r = row; r >= 1; --r) {
        well.solid[r] = well.solid[r - 1];
        well.rocks[r] = well.rocks[r - 1];
    }
    well.solid[0] = 0;
    well.rocks[0] = 0;
}

}  // namespace task_check
