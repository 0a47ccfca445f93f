// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/score_events.h"

namespace {

// Turns the facts of a game event into signed points, a negative result being a cost, and derives
// the pace of play from the level number. Nothing is stored here, so the functions can be called
// in any order.
constexpr int32_t kStartLevelPoints = 45678;
constexpr int32_t kStartHeightPoints = 6789;
constexpr int32_t kPausePointsPerLine = 13;
constexpr uint8_t kMostDoublingCrushes = 9;
constexpr int32_t kCrushUnit = 1000;
constexpr int32_t kMassCrushPoints = 123456;
constexpr int32_t kFullHouseCost = 1500;
constexpr int32_t kFullHouseLevelBonus = 1032;
constexpr int32_t kFullHouseBaseBonus = 12356;
constexpr int32_t kFullHouseFourRowBonus = 153673;
constexpr uint16_t kLinesPerLevel = 11;
constexpr uint16_t kSlowestFallDelay = 10;

}  // namespace

int32_t StartBonus(uint8_t level, uint8_t height) {
    return kStartLevelPoints * level + kStartHeightPoints * height;
}

int32_t DropPoints(uint8_t level, uint8_t lemmings) {
    return int32_t(level + 1) * (lemmings + 1);
}

int32_t PausePoints(uint8_t level, uint16_t lines) {
    return -kPausePointsPerLine * (level + 1) * int32_t{lines};
}

int32_t RestPoints(uint8_t row, uint8_t lemmings, uint8_t level) {
    return int32_t{row} * (lemmings + 1) * (level + 1);
}

int32_t CrushPoints(GameMode mode, uint8_t crushed, bool saveGoalOpen) {
    if (mode == kGameTask) {
        const int32_t points = kCrushUnit * crushed * crushed;
        return saveGoalOpen ? -points : points;
    }
    // Doubles per lemming up to 9, then grows linearly: 1 gives 2000, 9 gives 512000, 10 gives
    // 123456 * 6 = 740736. A count of 0 still yields 1000.
    const int32_t points =
        crushed <= kMostDoublingCrushes ? kCrushUnit << crushed : kMassCrushPoints * (crushed - 4);
    return mode == kGameKill ? points : -points;
}

int32_t FullHousePoints(GameMode mode, uint8_t level, uint8_t k) {
    if (mode == kGameKill) return -kFullHouseCost * (level + 1) * k;
    // `k` must be at least 1, or the shift count turns negative. At level 0, k = 2 gives 13388 <<
    // 1 = 26776.
    int32_t points = (kFullHouseLevelBonus * (level + 1) + kFullHouseBaseBonus) << (k - 1);
    if (k == 4) points += kFullHouseFourRowBonus * (level + 1);
    return points;
}

bool LevelRises(uint8_t level, uint16_t lines) {
    // The comparison is strict: level 0 rises at 12 lines, not 11.
    return uint16_t(kLinesPerLevel * (level + 1)) < lines && level < kHighestLevel;
}

uint16_t FallDelay(uint8_t level) {
    // A level above 10 would wrap to a huge delay.
    return uint16_t(kSlowestFallDelay - level);
}
