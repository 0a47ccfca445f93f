// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontend/game_state.h"

#include "lemmings/lemmings.h"

// Empties the well of lemmings by overwriting the board, whose contents are lost.
void RemoveAllLemmings(GameState& game) {
    for (uint8_t& cell : game.board.cells) cell = CellCube;
    RemoveCrushedLemmings();
    ShowLemmingGauge();
}
