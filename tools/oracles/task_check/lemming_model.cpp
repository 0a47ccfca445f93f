// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/oracles/task_check/lemming_model.h"

#include "lemmings/lemmings.h"

namespace task_check {

namespace {

// The subtraction is cut to a byte, so an x left of kLemmingLeftmostX wraps round: one pixel left
// gives 255 / kCellWidth, not a negative column.
int ColumnOf(uint8_t x) {
    return uint8_t(x - kLemmingLeftmostX) / kCellWidth;
}

int RowOf(uint8_t y) {
    return (y / kCellHeight) & kLemmingRowMask;
}

// Rows beyond the floor lie outside the well; they count as solid ground.
bool CellIsSolid(const Well& well, int column, int row) {
    // These bounds come first, so that IsSolid is not asked about a row below the floor or a
    // column past the right wall.
    if (row > kFloorRow || column >= kWellColumns) return true;
    return IsSolid(well, column, row);
}

bool SolidAt(const Well& well, uint8_t x, uint8_t y) {
    return CellIsSolid(well, ColumnOf(x), RowOf(y));
}

}  // namespace

Lemming PlacedLemming(const Well& well, uint8_t x, uint8_t y, uint8_t frame) {
    Lemming lemming = {x, y, frame};
    DropLemming(lemming, well);
    return lemming;
}

// Looks at the pixel row just under the box, below its left and right edges, and falls a pixel at
// a time while both are clear. Ground under one foot is enough to stop it.
void DropLemming(Lemming& lemming, const Well& well) {
    while (!SolidAt(well, lemming.x, uint8_t(lemming.y + kLemmingHeight)) &&
           !SolidAt(well, uint8_t(lemming.x + kLemmingWidth - 1),
                    uint8_t(lemming.y + kLemmingHeight))) {
        ++lemming.y;
    }
}

// A step that meets a wall only turns the lemming: it neither moves nor drops, though its frame
// has advanced. The wall is looked for at the height of the top edge.
void StepLemming(Lemming& lemming, const Well& well) {
    // The facing bit is carried over on its own, so that the phase can wrap without losing the
    // direction.
    lemming.frame = uint8_t((lemming.frame & kFacingLeft) | ((lemming.frame + 1) & kWalkPhaseMask));
    if (lemming.frame & kFacingLeft) {
        if (lemming.x == kLemmingLeftmostX || SolidAt(well, uint8_t(lemming.x - 1), lemming.y)) {
            lemming.frame = uint8_t(lemming.frame - kFacingLeft);
            return;
        }
        --lemming.x;
    } else {
        if (lemming.x == kLemmingRightmostX ||
            SolidAt(well, uint8_t(lemming.x + kLemmingWidth), lemming.y)) {
            lemming.frame = uint8_t(lemming.frame + kFacingLeft);
            return;
        }
        ++lemming.x;
    }
    DropLemming(lemming, well);
}

Corners CornersOf(const Lemming& lemming) {
    return {
        {int8_t(RowOf(lemming.y)), int8_t(RowOf(uint8_t(lemming.y + kLemmingHeight - 1)))},
        {int8_t(ColumnOf(lemming.x)), int8_t(ColumnOf(uint8_t(lemming.x + kLemmingWidth - 1)))}};
}

bool IsCrushed(const Lemming& lemming, const Well& well) {
    const Corners corners = CornersOf(lemming);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            if (CellIsSolid(well, corners.column[c], corners.row[r])) return true;
        }
    }
    return false;
}

// The row must already be gone from `well`, since the drop reads the new ground. A lemming whose
// top edge is in `row` or below it stays where it is.
void LowerLemmingsAbove(std::vector<Lemming>& lemmings, const Well& well, int row) {
    for (Lemming& lemming : lemmings) {
        if (RowOf(lemming.y) >= row) continue;
        lemming.y = uint8_t(lemming.y + kCellHeight);
        DropLemming(lemming, well);
    }
}

}  // namespace task_check
