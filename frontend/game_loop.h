// SPDX-License-Identifier: GPL-2.0-or-later
// One game, from building its screen to the game-over picture.
#pragma once

#include <cstdint>

#include "frontend/game_state.h"

// Plays one game into `entry`, whose name the caller has filled in: on return it holds the
// score, the lemmings killed and the lines cleared. Needs the graphics mode, the animation
// tick and AnimationEnabled set; holds the keyboard handler for its own length and leaves
// the BIOS keyboard buffer empty. Ctrl+Alt+Del during the game ends the program instead.
void GameLoop(ScoreEntry& entry, GameMode mode, uint8_t startLevel, uint8_t startHeight);
