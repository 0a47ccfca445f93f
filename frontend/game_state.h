// SPDX-License-Identifier: GPL-2.0-or-later
// The state of one game, which the game loop and the task mode's steps share.
#pragma once

#include <cstdint>

#include "game/game_mode.h"
#include "game/playfield.h"
#include "lemmings/game_screen.h"
#include "lemmings/score_tables.h"

// The state of one game, owned by one call of GameLoop.
struct GameState {
    ScoreEntry& entry;  // the candidate row: score, killed and lines
    GameMode mode;
    uint8_t startLevel;
    uint8_t startHeight;
    Playfield board = {};
    uint8_t level = 0;           // 0..9: the fall delay and most score formulas
    uint8_t nextKind = 0;        // shown in the preview box
    bool quit = false;           // the game ends after the current step
    PieceStats pieceStats = {};  // Kill and Alive only
    // Task mode only.
    uint8_t lives = 0;
    uint8_t taskNumber = 0;     // 0..49
    uint8_t taskBaseLevel = 0;  // the level at the start of each task
    uint8_t taskGoals = 0;      // the unfinished goals of the current task
    uint8_t taskCounters[6] = {};
    uint16_t linesAtTaskStart = 0;
};

// Every cell of the board becomes a cube, so that every lemming left in the well dies as if
// crushed; they are not scored, and the thermometer shows the empty well. At the end of
// every task and of the game.
void RemoveAllLemmings(GameState& game);
