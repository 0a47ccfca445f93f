// SPDX-License-Identifier: GPL-2.0-or-later
// A scripted player for whole games on the headless machine: it reads the well from the
// screen, chooses a place for the falling piece and sends the keys that bring it there.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "game/playfield.h"

constexpr uint8_t kScanLeft = 0x4B, kScanRight = 0x4D, kScanUp = 0x48, kScanSpace = 0x39;

// Row-major like Playfield: 1 where a cube or a rock lies, the floor row CellFloor.
using Well = std::array<uint8_t, kPlayfieldCells>;

// The locked cells the mode 13h `screen` shows, the falling piece left out. A cube or a rock
// covers both side edges of its cell; a lemming (5 pixels wide) never does.
Well ReadWell(const uint8_t* screen, const Piece& falling);

// The well of a board: its cells as they are.
Well WellOf(const Playfield& board);

// Locks `cells` at (column, row) into `well` and removes up to four full rows from the bottom
// up, as the game does; returns the rows removed.
int LockAndClear(Well& well, const PieceShape& cells, int column, int row);

// How good a well is after a lock that cleared `cleared` rows: rows cleared count for it;
// holes, column heights and the bumps between neighbouring columns against it.
double Evaluate(const Well& well, int cleared);

struct Placement {
    int turns = 0;  // forward turns
    int column = kSpawnColumn;
    double value = -1e9;
};

// The best place for `shape` (turned, moved, then dropped) in `well`, among those it can
// still reach from `from_row`.
Placement ChoosePlacement(const Well& well, const PieceShape& shape, int from_row);

// The keys that turn a piece at `column` and move it to `placement`: Up for each turn, then
// Left or Right for each column.
std::vector<uint8_t> PlacementKeys(const Placement& placement, int column);

// A key's make or break, the arrow keys with the grey keys' E0h prefix.
void PostScanKey(uint8_t code, bool pressed);

// Key taps at machine times: each a press and, `hold_ms` later, its release.
class KeyTaps {
  public:
    // Whether a press (or release) of a key due now goes out; one held back is dropped.
    using Admit = std::function<bool(uint8_t code, bool pressed)>;

    void Tap(double at_ms, uint8_t code, double hold_ms);
    // Sends every press and release due by `now_ms` that `admit` (when given) lets through,
    // in time order; returns the keys pressed.
    std::vector<uint8_t> SendDue(double now_ms, const Admit& admit = nullptr);
    // Drops the presses not sent yet; their releases still go out.
    void DropPresses();
    bool Empty() const { return keys_.empty(); }

  private:
    struct KeyEdge {
        double at_ms;
        uint8_t code;
        bool pressed;
    };
    std::vector<KeyEdge> keys_;
};
