#include "tools/oracles/task_check/lemming_model.h"

namespace task_check {

namespace {

constexpr uint8_t kLeftEdge = 115;
constexpr uint8_t kRightmostX = 200;
constexpr uint8_t kLeftBit = 8;
constexpr uint8_t kBoxWidth = 5;
constexpr uint8_t kBoxHeight = 8;

int ColumnOf(uint8_t x) {
    return uint8_t(x - kLeftEdge) / kCellWidth;
}

int RowOf(uint8_t y) {
    return (y / kCellHeight) % 32;
}

// Rows beyond the floor lie outside the well; they count as solid ground.
bool CellIsSolid(const Well& well, int column, int row) {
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

void DropLemming(Lemming& lemming, const Well& well) {
    while (!SolidAt(well, lemming.x, uint8_t(lemming.y + kBoxHeight)) &&
           !SolidAt(well, uint8_t(lemming.x + kBoxWidth - 1), uint8_t(lemming.y + kBoxHeight))) {
        ++lemming.y;
    }
}

void StepLemming(Lemming& lemming, const Well& well) {
    lemming.frame = uint8_t((lemming.frame & kLeftBit) | ((lemming.frame + 1) & 7));
    if (lemming.frame & kLeftBit) {
        if (lemming.x == kLeftEdge || SolidAt(well, uint8_t(lemming.x - 1), lemming.y)) {
            lemming.frame = uint8_t(lemming.frame - kLeftBit);
            return;
        }
        --lemming.x;
    } else {
        if (lemming.x == kRightmostX || SolidAt(well, uint8_t(lemming.x + kBoxWidth), lemming.y)) {
            lemming.frame = uint8_t(lemming.frame + kLeftBit);
            return;
        }
        ++lemming.x;
    }
    DropLemming(lemming, well);
}

Corners CornersOf(const Lemming& lemming) {
    return {{int8_t(RowOf(lemming.y)), int8_t(RowOf(uint8_t(lemming.y + kBoxHeight - 1)))},
            {int8_t(ColumnOf(lemming.x)), int8_t(ColumnOf(uint8_t(lemming.x + kBoxWidth - 1)))}};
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

void LowerLemmingsAbove(std::vector<Lemming>& lemmings, const Well& well, int row) {
    for (Lemming& lemming : lemmings) {
        if (RowOf(lemming.y) >= row) continue;
        lemming.y = uint8_t(lemming.y + kCellHeight);
        DropLemming(lemming, well);
    }
}

}  // namespace task_check
