// SPDX-License-Identifier: GPL-2.0-or-later
// Task mode: the 50 built-in tasks, each with its own board and goals, played in turn with
// three lives. The game loop runs these steps at the start of a task, after each lock, after
// crushing, after rows are cleared, after the new lemmings of a clear, and when a task is
// finished or failed.
#pragma once

#include <cstdint>

#include "frontend/game_state.h"
#include "frontend/task_record.h"
#include "game/playfield.h"

// TaskGoals: the goals of the current task that are not met yet.
constexpr uint8_t GoalQuota = 0x01;
constexpr uint8_t GoalRocks = 0x02;
constexpr uint8_t GoalSurvive = 0x04;
constexpr uint8_t GoalKill = 0x08;
constexpr uint8_t GoalSave = 0x10;

// TaskCounters: bytes 0..3 the quota still required, then the counted goal's kind and what
// remains of it.
constexpr uint8_t kCounterKind = 4;
constexpr uint8_t kCounterRemaining = 5;
constexpr uint8_t kCountedNone = 0;
constexpr uint8_t kCountedRocks = 1;
constexpr uint8_t kCountedSurvive = 2;
constexpr uint8_t kPiecesPerSurviveCount = 20;

// The base level rises by this much with every pass through the 50 tasks, up to level 9.
constexpr uint8_t kBaseLevelStep = 3;
// Survive tasks are played at the highest level from their first piece.
constexpr uint8_t kSurviveLevel = 9;

// Where the goal icons stand on the status panel.
constexpr int16_t kRockIconX = 10;
constexpr int16_t kRockIconY = 98;
constexpr int16_t kLemmingIconX = 8;
constexpr int16_t kLemmingIconY = 112;

bool IsBonusRound(uint8_t task);

// Builds the task's board in `board` and on the screen, fills the counters from its record
// and creates the lemmings of its layout, dropped onto the cells below them and linked into
// LemmingList. Returns how many lemmings were created.
uint8_t SetUpTaskBoard(uint8_t task, Playfield& board, uint8_t* counters);

// Counts a clear of `rows` rows against the quota: whole clears of the largest size still
// required that fit, then smaller ones; rows that fit no open count are lost.
void CountClearAgainstQuota(uint8_t* quota, uint8_t rows);

// The briefing, the wait for a key, the board and the goals of task game.taskNumber.
void StartTask(GameState& game);
// After a lock: one piece survived.
void CountTaskLock(GameState& game);
// After a lock that crushed lemmings.
void CheckKillGoal(GameState& game);
// After a lock that cleared rows, rockRows of them with rocks.
void CountTaskRows(GameState& game, uint16_t rows, uint16_t rockRows);
// After the lemmings that a clear brought in.
void CheckSaveGoal(GameState& game);
// All goals met: the well is emptied of lemmings and the next task comes.
void FinishTask(GameState& game);
// A new piece found no room: the game ends with no lives left outside a bonus round;
// otherwise the task has failed and the next one comes.
void TaskTopOut(GameState& game);
