// SPDX-License-Identifier: GPL-2.0-or-later
// The lemmings as the checker sees them: walking one pixel per animation step, falling until a
// foot is over solid ground, turning at walls, and crushed when a solid cell overlaps the
// corners of their 5 x 8 box. Screen coordinates are bytes, as in the game.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/oracles/task_check/well_model.h"

namespace task_check {

struct Lemming {
    uint8_t x;
    uint8_t y;
    uint8_t frame;  // bit 3 set: walking left
};

// A lemming put at (x, y) and dropped onto the ground below it.
Lemming PlacedLemming(const Well& well, uint8_t x, uint8_t y, uint8_t frame);
void DropLemming(Lemming& lemming, const Well& well);
void StepLemming(Lemming& lemming, const Well& well);
bool IsCrushed(const Lemming& lemming, const Well& well);

// The cells under the four corners of the lemming's box.
struct Corners {
    int8_t row[2];     // of the top and the bottom edge
    int8_t column[2];  // of the left and the right edge
};
Corners CornersOf(const Lemming& lemming);

// After board row `row` was removed: the lemmings above it move down one row and drop.
void LowerLemmingsAbove(std::vector<Lemming>& lemmings, const Well& well, int row);

}  // namespace task_check
