// SPDX-License-Identifier: GPL-2.0-or-later
// The game screen: its fixed parts, the status panel's value fields and the curtain that
// closes the well.
#pragma once

#include <cstdint>

#include "game/game_mode.h"
#include "game/playfield.h"

// The names of the levels; the last one only the menu shows, in Task mode.
constexpr uint8_t kLevelNameCount = 11;
extern const char* const LevelNames[kLevelNameCount];

// Locks per piece kind and the highest of them, for the statistics bars.
struct PieceStats {
    uint16_t highest;
    uint16_t counts[kPieceKinds];
};

// Draws the well, its walls and the status panel's boxes, labels and help; in Task mode
// also starts the panel walker. The side panel the menu drew stays as it is.
void DrawGameScreen(GameMode mode);

void ShowScore(int32_t score);
void ShowLines(uint16_t lines);
// Task mode shows the task number passed, the other modes the level's name.
void ShowLevel(uint8_t level, GameMode mode, uint8_t taskNumber);
void ShowDeadLemmings(uint16_t count);
// The thermometer of the side panel, filled in proportion to LemmingCount.
void ShowLemmingGauge();
// Bar `kind` of the statistics box, count / divisor of its full width.
void ShowPieceStats(uint8_t kind, uint16_t count, uint16_t divisor);
void ShowAllPieceStats(const PieceStats& stats);
void ShowLives(uint8_t lives);
void ShowCubesLeft(uint8_t cubes);
void ShowQuota(const uint8_t* counts);  // four counts: single, double, triple, four-row

// Closes the well with grey cubes in ten diagonal sweeps; the Playfield is not changed.
void CurtainWell();
