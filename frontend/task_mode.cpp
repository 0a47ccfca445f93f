// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontend/task_mode.h"

#include "assets/palette.h"
#include "assets/pictures.h"
#include "assets/samples.h"
#include "assets/tasks.h"
#include "frontend/task_briefing.h"
#include "game/held_keys.h"
#include "game/keyboard_handler.h"
#include "gfx/frame_buffer.h"
#include "lemmings/boss_screen.h"
#include "lemmings/game_screen.h"
#include "lemmings/lemmings.h"
#include "pc/cpu.h"
#include "sound/sample_playback.h"

namespace {

constexpr uint8_t kTaskCountU8 = uint8_t(kTaskCount);
constexpr uint8_t kLowNibble = 0x0F;
constexpr uint8_t kLastCubeColour = 7;
// Lemmings of a layout stand two pixels right of their cell's left edge.
constexpr uint8_t kLemmingCellInset = 2;
// The box of the goal icons, blanked when a task fails.
constexpr int16_t kIconAreaLeft = 8;
constexpr int16_t kIconAreaTop = 98;
constexpr int16_t kIconAreaRight = 24;
constexpr int16_t kIconAreaBottom = 125;

// The count N of the counted goal (bits 4..7 of the GoalByte).
uint8_t TaskGoalCount(uint8_t task) {
    return uint8_t(TaskGoalByte(task) >> kGoalByteCountShift);
}

// The nibble of cell (column, row) of the task's layout, row 7..23.
uint8_t LayoutCell(uint8_t task, uint8_t column, uint8_t row) {
    const uint8_t* layoutRow =
        TaskRecordOf(task) + kTaskLayoutOffset + (row - kLayoutTopRow) * kLayoutRowBytes;
    const uint8_t byte = layoutRow[column / 2];
    return column % 2 ? uint8_t(byte >> 4) : uint8_t(byte & kLowNibble);
}

const uint8_t* TaskQuota(uint8_t task) {
    return TaskRecordOf(task) + kTaskQuotaOffset;
}

bool IsSurviveTask(uint8_t task) {
    return TaskGoalCount(task) != 0 && (TaskGoalByte(task) & kGoalByteSurvive);
}

bool AnyNonZero(const uint8_t* counts) {
    for (uint8_t k = 0; k < kQuotaKinds; ++k) {
        if (counts[k]) return true;
    }
    return false;
}

// --- The board ------------------------------------------------------------------------

void ClearBoard(Playfield& board) {
    for (uint8_t& cell : board.cells) cell = CellEmpty;
    for (uint8_t c = 0; c < kWellColumns; ++c) PlayfieldCell(board, c, kFloorRow) = CellFloor;
}

void FillCounters(uint8_t task, uint8_t* counters) {
    const uint8_t* quota = TaskQuota(task);
    for (uint8_t k = 0; k < kQuotaKinds; ++k) counters[k] = quota[k];
    const uint8_t count = TaskGoalCount(task);
    counters[kCounterRemaining] = count;
    counters[kCounterKind] = kCountedNone;
    if (count == 0) return;
    if (TaskGoalByte(task) & kGoalByteSurvive) {
        counters[kCounterKind] = kCountedSurvive;
        counters[kCounterRemaining] = uint8_t(count * kPiecesPerSurviveCount);
    } else {
        counters[kCounterKind] = kCountedRocks;
    }
}

// Lemmings created in one free cell all start on the same spot; a lemming that finds no
// memory is neither linked nor counted.
uint8_t PlaceLemmings(Playfield& board, uint8_t column, uint8_t row, uint8_t count) {
    uint8_t created = 0;
    const uint8_t x = uint8_t(kWellLeft + kCellWidth * column + kLemmingCellInset);
    const uint8_t y = uint8_t(kCellHeight * row);
    for (uint8_t i = 0; i < count; ++i) {
        Lemming* lemming = CreateLemming(&board, x, y, LemmingList);
        if (!lemming) continue;
        LemmingList = lemming;
        ++created;
    }
    return created;
}

uint8_t PlaceLayoutCell(Playfield& board, uint8_t column, uint8_t row, uint8_t value) {
    if (value == CellEmpty) return 0;
    if (value <= kLastCubeColour) {
        PlayfieldCell(board, column, row) = CellCube;
        DrawCube(column, row, value);
        return 0;
    }
    if (value >= kLayoutFirstRock) {
        PlayfieldCell(board, column, row) = CellRock;
        DrawPicture(int16_t(kWellLeft + kCellWidth * column), int16_t(kCellHeight * row),
                    kTransparent, RockPicture);
        return 0;
    }
    return PlaceLemmings(board, column, row, uint8_t(value - kLayoutFirstLemmings));
}

// --- Goals and their icons -------------------------------------------------------------

void EraseIcon(int16_t x, int16_t y, const uint8_t* picture) {
    DrawSilhouette(x, y, kRampBlack, picture);
}

void SetUpGoals(GameState& game) {
    const uint8_t task = game.taskNumber;
    const uint8_t goalByte = TaskGoalByte(task);
    game.taskGoals = AnyNonZero(game.taskCounters) ? GoalQuota : 0;
    if (game.taskCounters[kCounterKind] == kCountedRocks) {
        game.taskGoals |= GoalRocks;
        DrawPicture(kRockIconX, kRockIconY, kTransparent, RockPicture);
    } else if (game.taskCounters[kCounterKind] == kCountedSurvive) {
        game.taskGoals |= GoalSurvive;
    }
    if (goalByte & kGoalByteKill) {
        game.taskGoals |= GoalKill;
        DrawPicture(kLemmingIconX, kLemmingIconY, kTransparent, LemmingPictures[0]);
    }
    if (goalByte & kGoalByteSave) {
        game.taskGoals |= GoalSave;
        DrawPicture(kLemmingIconX, kLemmingIconY, kTransparent, SaveIcon);
    }
}

// The briefing ends with any of the game's own keys; Esc here only ends the briefing.
void ClearBriefingKeys() {
    ClearRequests(kRequestQuit | kRequestMoveLeft | kRequestMoveRight | kRequestRotate |
                  kRequestDrop);
}

bool BriefingKeySeen() {
    return ControlFlags.QuitRequest || ControlFlags.MoveLeft || ControlFlags.MoveRight ||
           ControlFlags.RotateRequest || ControlFlags.DropHeld;
}

// A key held from before the briefing (the drop key through a failed task's top-out) stays
// muted until it is released. The boss key shows its page at once; the Esc that ends the page
// brings the briefing back without ending it.
void WaitForBriefingKey() {
    IgnoreEarlierKeys();
    ClearBriefingKeys();
    while (!BriefingKeySeen()) {
        if (ControlFlags.BossRequest) BossScreen();
        WaitForInterrupt();
    }
    ClearBriefingKeys();
}

// After task 50 the tasks begin again from task 1, each pass three levels faster.
bool AdvanceTask(GameState& game) {
    ++game.taskNumber;
    if (game.taskNumber < kTaskCountU8) return false;
    game.taskNumber = 0;
    if (game.taskBaseLevel < kSurviveLevel) {
        game.taskBaseLevel = uint8_t(game.taskBaseLevel + kBaseLevelStep);
        if (game.taskBaseLevel > kSurviveLevel) game.taskBaseLevel = kSurviveLevel;
    }
    return true;
}

void FailTask(GameState& game) {
    FillRect(kIconAreaLeft, kIconAreaTop, kIconAreaRight, kIconAreaBottom, 0);
    if (!IsBonusRound(game.taskNumber)) {
        --game.lives;
        ShowLives(game.lives);
    }
    game.taskGoals = 0;
    AdvanceTask(game);
    RemoveAllLemmings(game);
}

}  // namespace

bool IsBonusRound(uint8_t task) {
    return TaskGoalByte(task) & kGoalByteBonus;
}

uint8_t SetUpTaskBoard(uint8_t task, Playfield& board, uint8_t* counters) {
    ClearBoard(board);
    FillCounters(task, counters);
    // From the bottom up, so that every lemming drops onto the cells already placed below.
    uint8_t lemmings = 0;
    for (uint8_t row = kWellRows - 1; row >= kLayoutTopRow; --row) {
        for (uint8_t column = 0; column < kWellColumns; ++column) {
            lemmings = uint8_t(lemmings +
                               PlaceLayoutCell(board, column, row, LayoutCell(task, column, row)));
        }
    }
    return lemmings;
}

void CountClearAgainstQuota(uint8_t* quota, uint8_t rows) {
    uint8_t left = rows;
    uint8_t k = rows;
    while (k > 0 && left > 0) {
        if (quota[k - 1] != 0 && left >= k) {
            --quota[k - 1];
            left = uint8_t(left - k);
        } else {
            --k;
        }
    }
}

void StartTask(GameState& game) {
    const uint8_t task = game.taskNumber;
    game.level = game.taskBaseLevel;
    PlaySample(SampleStart);
    CurtainWell();
    ShowLevel(game.level, game.mode, uint8_t(task + 1));
    ShowQuota(TaskQuota(task));
    ShowCubesLeft(IsSurviveTask(task) ? uint8_t(TaskGoalCount(task) * kPiecesPerSurviveCount) : 0);
    ShowTaskBriefing(task);
    WaitForBriefingKey();
    FillRect(kWellLeft, 0, kWellRight, kWellBottom, 0);
    LemmingCount = SetUpTaskBoard(task, game.board, game.taskCounters);
    SetUpGoals(game);
    ShowLemmingGauge();
    if (game.taskGoals & GoalSurvive) game.level = kSurviveLevel;
    game.linesAtTaskStart = game.entry.lines;
}

void CountTaskLock(GameState& game) {
    if (!(game.taskGoals & GoalSurvive)) return;
    uint8_t& remaining = game.taskCounters[kCounterRemaining];
    --remaining;
    if (remaining == 0) game.taskGoals &= uint8_t(~GoalSurvive);
    ShowCubesLeft(remaining);
}

// The kill goal counts only as the last open goal: lemmings killed before the others are
// met leave it open until a later lock crushes the newcomers.
void CheckKillGoal(GameState& game) {
    if (LemmingCount != 0 || game.taskGoals != GoalKill) return;
    game.taskGoals = 0;
    EraseIcon(kLemmingIconX, kLemmingIconY, LemmingPictures[0]);
}

void CountTaskRows(GameState& game, uint16_t rows, uint16_t rockRows) {
    if (rockRows > 0 && (game.taskGoals & GoalRocks)) {
        uint8_t& remaining = game.taskCounters[kCounterRemaining];
        if (remaining > rockRows) {
            remaining = uint8_t(remaining - rockRows);
        } else {
            remaining = 0;
            game.taskGoals &= uint8_t(~GoalRocks);
            EraseIcon(kRockIconX, kRockIconY, RockPicture);
        }
    }
    CountClearAgainstQuota(game.taskCounters, uint8_t(rows));
    if (!AnyNonZero(game.taskCounters)) game.taskGoals &= uint8_t(~GoalQuota);
    ShowQuota(game.taskCounters);
}

void CheckSaveGoal(GameState& game) {
    if (game.taskGoals != GoalSave || LemmingCount != kMaxLemmings) return;
    game.taskGoals = 0;
    EraseIcon(kLemmingIconX, kLemmingIconY, SaveIcon);
}

void FinishTask(GameState& game) {
    RemoveAllLemmings(game);
    if (IsBonusRound(game.taskNumber)) {
        ++game.lives;
        ShowLives(game.lives);
    }
    if (!AdvanceTask(game)) return;
    ShowScore(AddToScore(game.entry, ReadScore(game.entry)));
    PlaySampleAndWait(SampleLevelUp);
}

void TaskTopOut(GameState& game) {
    if (game.lives == 0 && !IsBonusRound(game.taskNumber)) {
        game.quit = true;
        return;
    }
    FailTask(game);
}
