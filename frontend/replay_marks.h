// SPDX-License-Identifier: GPL-2.0-or-later
// The records the program hands a resident recorder where each game starts and where it ends
// (DosRecorderMark), and reading them back: a recorded game's settings and result.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/game_mode.h"
#include "lemmings/score_tables.h"

// A start: mode, level, height. An end: the mode and the game's score row as the score file
// stores it.
constexpr uint8_t kGameStartRecordSize = 3;
constexpr uint8_t kGameEndRecordSize = 1 + kScoreEntrySize;

void MarkGameStart(GameMode mode, uint8_t level, uint8_t height);
void MarkGameEnd(GameMode mode, const ScoreEntry& entry);

struct GameStart {
    GameMode mode;
    uint8_t level;
    uint8_t height;
};

struct GameResult {
    GameMode mode;
    ScoreEntry entry;
};

// False for bytes that are no such record (wrong size, a mode, level or height out of range).
bool DecodeGameStart(const uint8_t* record, size_t size, GameStart* start);
bool DecodeGameResult(const uint8_t* record, size_t size, GameResult* result);

// The check value of the result as the exit report prints it for its table.
uint32_t ReportedCheck(const GameResult& result);

// Whether the score file `bytes` holds the game of the end record in a row of its table.
bool ScoreFileHoldsResult(const uint8_t* bytes, size_t size, const uint8_t* record,
                          size_t recordSize);
