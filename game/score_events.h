// SPDX-License-Identifier: GPL-2.0-or-later
// The points of every scoring event of a game and the pace of its levels.
#pragma once

#include <cstdint>

#include "game/game_mode.h"

// The bonus for the chosen level and starting height (Kill and Alive).
int32_t StartBonus(uint8_t level, uint8_t height);
// Each fall step that ends with the drop key held.
int32_t DropPoints(uint8_t level, uint8_t lemmings);
// Each pause: a cost that grows with the lines cleared so far.
int32_t PausePoints(uint8_t level, uint16_t lines);
// A piece coming to rest with its origin in row `row`.
int32_t RestPoints(uint8_t row, uint8_t lemmings, uint8_t level);
// `crushed` lemmings killed by one lock; in Task mode the sign depends on the save goal.
int32_t CrushPoints(GameMode mode, uint8_t crushed, bool saveGoalOpen);
// Row k (rows .. 1) of one lock's clear that finds the well full of lemmings.
int32_t FullHousePoints(GameMode mode, uint8_t level, uint8_t k);
// Whether `lines` cleared rows raise `level` by one.
bool LevelRises(uint8_t level, uint16_t lines);
// Ticks a piece waits before it falls one row.
uint16_t FallDelay(uint8_t level);
