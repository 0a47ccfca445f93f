// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/game_player.h"

#include <algorithm>
#include <cstdlib>

#include "gfx/frame_buffer.h"
#include "pc/host_api/host_io.h"

namespace {

// Colours 0 and 16 are both black.
bool Black(uint8_t colour) {
    return colour == 0 || colour == 16;
}

bool Arrow(uint8_t code) {
    return code == kScanLeft || code == kScanRight || code == kScanUp;
}

}  // namespace

Well ReadWell(const uint8_t* screen, const Piece& falling) {
    Well well = {};
    for (int r = 0; r < kWellRows; ++r) {
        for (int c = 0; c < kWellColumns; ++c) {
            const uint8_t* left =
                screen + (kCellHeight * r + 3) * kScreenWidth + kWellLeft + kCellWidth * c;
            // Both side edges must be lit; one black edge is enough to read the cell as free.
            well[r * kWellColumns + c] = !Black(left[0]) && !Black(left[kCellWidth - 1]);
        }
    }
    for (const CellOffset& cell : falling.cells) {
        const int r = falling.row + cell.dy;
        // The falling piece is drawn like locked cubes, so its cells are blanked afterwards. Cells
        // still above the well have negative rows and must not be used as an index.
        if (r >= 0) well[r * kWellColumns + falling.column + cell.dx] = 0;
    }
    for (int c = 0; c < kWellColumns; ++c) well[kFloorRow * kWellColumns + c] = CellFloor;
    return well;
}

Well WellOf(const Playfield& board) {
    Well well;
    std::copy(board.cells, board.cells + kPlayfieldCells, well.begin());
    return well;
}

int LockAndClear(Well& well, const PieceShape& cells, int column, int row) {
    for (const CellOffset& cell : cells) {
        if (row + cell.dy >= 0) well[(row + cell.dy) * kWellColumns + column + cell.dx] = 1;
    }
    int removed = 0;
    // r stays put after a removal, because the row above has just moved into it and may be full
    // too. Row 0 is not tested, and the scan stops after four removals even if more full rows
    // remain.
    for (int r = kWellRows - 1; r > 0 && removed < 4;) {
        bool full = true;
        for (int c = 0; c < kWellColumns; ++c) full = full && well[r * kWellColumns + c];
        if (!full) {
            --r;
            continue;
        }
        ++removed;
        // Copies from the removed row upwards, so each row is read before it is overwritten; row 0
        // has nothing above it and is blanked.
        for (int k = r; k >= 1; --k) {
            std::copy_n(&well[(k - 1) * kWellColumns], kWellColumns, &well[k * kWellColumns]);
        }
        std::fill_n(&well[0], kWellColumns, 0);
    }
    return removed;
}

double Evaluate(const Well& well, int cleared) {
    int holes = 0, heights = 0, bumps = 0, previous = -1;
    for (int c = 0; c < kWellColumns; ++c) {
        int height = 0;
        bool roof = false;
        for (int r = 0; r < kWellRows; ++r) {
            // Scanning from the top, the first filled cell fixes the height and each free cell
            // below it is a hole. A column filled only in the third row from the bottom has height
            // 3 and 2 holes.
            if (well[r * kWellColumns + c]) {
                if (!roof) height = kWellRows - r;
                roof = true;
            } else if (roof) {
                ++holes;
            }
        }
        heights += height;
        // The first column has no left neighbour, which previous = -1 marks.
        if (previous >= 0) bumps += std::abs(height - previous);
        previous = height;
    }
    // One row cleared, no holes, heights adding up to 10 and bumps to 2 give 0.76 - 5.1 - 0.36 =
    // -4.7.
    return 0.76 * cleared - 0.36 * holes - 0.51 * heights - 0.18 * bumps;
}

Placement ChoosePlacement(const Well& well, const PieceShape& shape, int from_row) {
    Playfield playfield;
    std::copy(well.begin(), well.end(), playfield.cells);
    PieceShape turned;
    std::copy(shape, shape + kPieceCells, turned);
    Placement best;
    for (int turns = 0; turns < 4; ++turns) {
        for (int column = 0; column < kWellColumns; ++column) {
            // The turned shape must already fit at from_row; the sideways path to the column is
            // not checked.
            if (!PieceFits(int16_t(column), int16_t(from_row), turned, playfield)) continue;
            int row = from_row;
            while (PieceFits(int16_t(column), int16_t(row + 1), turned, playfield)) ++row;
            Well after = well;
            // LockAndClear changes `after` while the arguments are evaluated. Evaluate takes the
            // well by reference, so it sees the board with the piece locked and full rows gone.
            const double value = Evaluate(after, LockAndClear(after, turned, column, row));
            // The strict comparison keeps the first of equal placements: fewer turns, then the
            // column further left. If nothing fits, the default placement with value -1e9 is
            // returned.
            if (value > best.value) best = {turns, column, value};
        }
        RotatePiece(turned, kRotateForward);
    }
    return best;
}

std::vector<uint8_t> PlacementKeys(const Placement& placement, int column) {
    std::vector<uint8_t> keys(size_t(placement.turns), kScanUp);
    const int dx = placement.column - column;
    // One turn and a move from column 4 to 2 give Up, Left, Left; a dx of 0 adds no keys.
    keys.insert(keys.end(), size_t(std::abs(dx)), dx < 0 ? kScanLeft : kScanRight);
    return keys;
}

void PostScanKey(uint8_t code, bool pressed) {
    PostKey(code, Arrow(code), pressed, 0);
}

void KeyTaps::Tap(double at_ms, uint8_t code, double hold_ms) {
    keys_.push_back({at_ms, code, true});
    keys_.push_back({at_ms + hold_ms, code, false});
}

std::vector<uint8_t> KeyTaps::SendDue(double now_ms, const Admit& admit) {
    // Taps may be queued in any time order. The stable sort keeps entries with equal times as
    // queued, so a tap held for 0 ms still sends its press before its release.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const KeyEdge& a, const KeyEdge& b) { return a.at_ms < b.at_ms; });
    std::vector<uint8_t> pressed;
    size_t due = 0;
    while (due < keys_.size() && keys_[due].at_ms <= now_ms) {
        const KeyEdge key = keys_[due++];
        if (admit && !admit(key.code, key.pressed)) continue;
        PostScanKey(key.code, key.pressed);
        if (key.pressed) pressed.push_back(key.code);
    }
    // Entries that `admit` refused are counted in `due` as well, so they are erased here and not
    // offered again.
    keys_.erase(keys_.begin(), keys_.begin() + long(due));
    return pressed;
}

void KeyTaps::DropPresses() {
    keys_.erase(
        std::remove_if(keys_.begin(), keys_.end(), [](const KeyEdge& key) { return key.pressed; }),
        keys_.end());
}
