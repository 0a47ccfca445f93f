// Task mode: the 50 built-in tasks, each with its own board and goals, played in turn with
// three lives. The game loop runs these steps at the start of a task, after each lock, after
// crushing, after rows are cleared, after the new lemmings of a clear, and when a task is
// finished or failed.
#pragma once

#include <cstdint>

#include "frontend/game_loop.h"
#include "game/playfield.h"

// A TaskRecord of the TaskTable: 90 bytes.
constexpr uint8_t kTaskQuotaOffset = 0;  // 4 x u8: singles, doubles, triples, four-row clears
constexpr uint8_t kQuotaKinds = 4;
constexpr uint8_t kTaskGoalByteOffset = 4;
constexpr uint8_t kTaskLayoutOffset = 5;  // 17 board rows of 5 bytes, two cells a byte
constexpr uint8_t kLayoutRows = 17;
constexpr uint8_t kLayoutRowBytes = 5;
constexpr uint8_t kLayoutTopRow = 7;  // the board row of the layout's first row

// The GoalByte: bits 4..7 a count N of the counted goal; the low bits below.
constexpr uint8_t kGoalByteSurvive = 0x01;  // N counts 20 pieces each, else rows with rocks
constexpr uint8_t kGoalByteKill = 0x02;
constexpr uint8_t kGoalByteSave = 0x04;
constexpr uint8_t kGoalByteBonus = 0x08;
constexpr uint8_t kGoalByteCountShift = 4;

// A layout nibble: 0 free, 1..7 a cube of that colour, 8..11 that many lemmings plus 8 in a
// free cell, 12..15 a rock.
constexpr uint8_t kLayoutFirstLemmings = 8;
constexpr uint8_t kLayoutFirstRock = 12;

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

// The 90 bytes of task 0..49.
const uint8_t* TaskRecordOf(uint8_t task);
uint8_t TaskGoalByte(uint8_t task);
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
