// SPDX-License-Identifier: GPL-2.0-or-later
// The three kinds of game, chosen in the menu.
#pragma once

#include <cstdint>

using GameMode = uint8_t;
constexpr GameMode kGameKill = 0;
constexpr GameMode kGameAlive = 1;
constexpr GameMode kGameTask = 2;
constexpr uint8_t kGameModeCount = 3;

// The speed levels of Kill and Alive games, 0 ("The Easiest") to 9 ("God Mode").
constexpr uint8_t kHighestLevel = 9;
// The highest starting height: rows 1..23 of scattered cubes.
constexpr uint8_t kHighestStartHeight = 23;
