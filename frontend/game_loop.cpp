// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontend/game_loop.h"

#include "assets/palette.h"
#include "assets/pictures.h"
#include "assets/samples.h"
#include "frontend/task_mode.h"
#include "game/held_keys.h"
#include "game/keyboard_handler.h"
#include "game/random.h"
#include "game/score_events.h"
#include "gfx/frame_buffer.h"
#include "gfx/mouse.h"
#include "gfx/video.h"
#include "lemmings/animation_tick.h"
#include "lemmings/boss_screen.h"
#include "lemmings/full_rows.h"
#include "lemmings/lemmings.h"
#include "pc/bios.h"
#include "runtime/dos_bios.h"
#include "sound/fm_driver.h"
#include "sound/music.h"
#include "sound/sample_playback.h"
#include "sound/sound_config.h"

namespace {

constexpr uint8_t kStartLives = 3;
constexpr uint16_t kGameOverWaitTicks = 180;
constexpr uint8_t kGameOverShadowColour = RampGrey(6);

// --- Set-up ------------------------------------------------------------------------------

// Requests left over from before this game (a key still held when the last one ended) must
// not move, drop or pause its first piece. The modifier keys keep their state.
void ClearStaleRequests() {
    ClearRequests(kRequestPause | kRequestMoveLeft | kRequestMoveRight | kRequestRotate |
                  kRequestDrop | kRequestRestart | kRequestBoss | kRequestSound);
}

bool IsTask(const GameState& game) {
    return game.mode == kGameTask;
}

int32_t AddPoints(GameState& game, int32_t points) {
    return AddToScore(game.entry, points);
}

void AddPointsShown(GameState& game, int32_t points) {
    ShowScore(AddPoints(game, points));
}

void BuildScreen(GameState& game) {
    FadePalette(GamePalette, BlackPalette, kFadeSteps);
    PieceRedrawEnabled = 0;
    DrawGameScreen(game.mode);
    ClearStaleRequests();
    InstallKeyboardHandler();
    ResetScore(game.entry);
}

void StartScore(GameState& game) {
    if (IsTask(game)) {
        game.lives = kStartLives;
    } else {
        AddPoints(game, StartBonus(game.startLevel, game.startHeight));
        game.level = game.startLevel;
    }
    game.entry.lines = 0;
    game.entry.killed = 0;
    ShowDeadLemmings(0);
}

void ShowStartPanel(GameState& game) {
    game.nextKind = uint8_t(RandomBelow(kPieceKinds));
    LemmingCount = 0;
    LemmingList = nullptr;
    ShowScore(ReadScore(game.entry));
    ShowLines(0);
    game.pieceStats = PieceStats{};
    if (!IsTask(game)) ShowAllPieceStats(game.pieceStats);
    ShowLevel(game.level, game.mode, game.taskNumber);
}

void BuildBoard(GameState& game) {
    if (IsTask(game)) {
        ShowLives(game.lives);
    } else {
        FillStartingRows(game.board, game.startHeight);
        PlaySample(SampleStart);
    }
}

// A new lemming dropped from the top of the well at a random place. One that finds no
// memory is simply not there.
void AddLemming(GameState& game) {
    const uint8_t x =
        uint8_t(kLemmingLeftmostX + RandomBelow(kLemmingRightmostX - kLemmingLeftmostX + 1));
    Lemming* lemming = CreateLemming(&game.board, x, 0, LemmingList);
    if (!lemming) return;
    LemmingList = lemming;
    ++LemmingCount;
}

// Kill and Alive games start with a lemming for every starting row, 20 at most.
void AddStartingLemmings(GameState& game) {
    if (IsTask(game)) return;
    for (uint8_t i = 0; i < game.startHeight; ++i) {
        if (LemmingCount < kMaxLemmings) AddLemming(game);
    }
}

void SetUpGame(GameState& game) {
    BuildScreen(game);
    StartScore(game);
    ShowStartPanel(game);
    BuildBoard(game);
    FadePalette(BlackPalette, GamePalette, kFadeSteps);
    AddStartingLemmings(game);
    ShowLemmingGauge();
    ClearRequests(kRequestQuit);
}

// --- The falling piece ------------------------------------------------------------------

void DrawCurrentPiece() {
    DrawPiece(CurrentPiece.column, CurrentPiece.row, CurrentPiece.cells,
              uint8_t(CurrentPiece.kind + 1));
}

void EraseCurrentPiece() {
    ErasePiece(CurrentPiece.column, CurrentPiece.row, CurrentPiece.cells);
}

bool CurrentPieceFits(const GameState& game, int16_t column, int16_t row) {
    return PieceFits(column, row, CurrentPiece.cells, game.board);
}

// The next kind becomes the falling piece at the spawn place; a new next kind is drawn.
void NewPiece(GameState& game) {
    CurrentPiece.kind = game.nextKind;
    game.nextKind = uint8_t(RandomBelow(kPieceKinds));
    ShowNextPiece(game.nextKind);
    for (uint8_t i = 0; i < kPieceCells; ++i) {
        CurrentPiece.cells[i] = PieceShapes[CurrentPiece.kind][i];
    }
    ClearRequests(kRequestDrop);
    CurrentPiece.column = kSpawnColumn;
    CurrentPiece.row = kSpawnRow;
}

// Moves the piece by (dx, dy), with the animation tick kept off the half-drawn piece.
void MoveCurrentPiece(int8_t dx, int8_t dy) {
    PieceRedrawEnabled = 0;
    EraseCurrentPiece();
    CurrentPiece.column = uint8_t(CurrentPiece.column + dx);
    CurrentPiece.row = uint8_t(CurrentPiece.row + dy);
    DrawCurrentPiece();
    PieceRedrawEnabled = 1;
}

// A blocked move keeps its flag, so it is tried again until it succeeds or the key is let go.
void TrySideMove(const GameState& game, volatile uint8_t& request, int8_t dx) {
    if (!request || !CurrentPieceFits(game, int16_t(CurrentPiece.column + dx), CurrentPiece.row)) {
        return;
    }
    PieceRedrawEnabled = 0;
    EraseCurrentPiece();
    CurrentPiece.column = uint8_t(CurrentPiece.column + dx);
    request = 0;
    DrawCurrentPiece();
    PieceRedrawEnabled = 1;
}

// One turn per request; a blocked turn changes nothing and is not tried again.
void TryRotate(const GameState& game) {
    if (!ControlFlags.RotateRequest) return;
    RotatePiece(CurrentPiece.cells, kRotateForward);
    if (CurrentPieceFits(game, CurrentPiece.column, CurrentPiece.row)) {
        PieceRedrawEnabled = 0;
        RotatePiece(CurrentPiece.cells, kRotateBack);
        EraseCurrentPiece();
        RotatePiece(CurrentPiece.cells, kRotateForward);
        DrawCurrentPiece();
        PieceRedrawEnabled = 1;
    } else {
        RotatePiece(CurrentPiece.cells, kRotateBack);
    }
    ClearRequests(kRequestRotate);
}

// --- Requests polled during a fall step -----------------------------------------------

// The lemmings stand still while the game is paused; each pause costs points.
void Pause(GameState& game) {
    const uint8_t savedLemmingCount = LemmingCount;
    LemmingCount = 0;
    AddPointsShown(game, PausePoints(game.level, game.entry.lines));
    while (ControlFlags.PauseRequest) WaitForInterrupt();
    LemmingCount = savedLemmingCount;
}

// Ctrl+Alt+Del: the signature and the farewell, the timer and the FM chip put back, then the
// program ends at once. Nothing is saved.
[[noreturn]] void Restart() {
    AnimationEnabled = 0;
    FillRect(0, 0, kScreenWidth - 1, kScreenHeight - 1, 0);
    DrawPicture(106, 63, kTransparent, SignaturePicture);
    PlaySampleAndWait(SampleFarewell);
    MusicRemoveTimer();
    FmInit(kFmPort);
    JumpToResetEntry();
}

void ToggleSoundByKey() {
    ToggleSound();
    ClearRequests(kRequestSound);
}

void PollRequests(GameState& game) {
    if (ControlFlags.PauseRequest) Pause(game);
    TrySideMove(game, ControlFlags.MoveLeft, -1);
    TrySideMove(game, ControlFlags.MoveRight, 1);
    TryRotate(game);
    if (ControlFlags.QuitRequest) game.quit = true;
    if (ControlFlags.RestartRequest) Restart();
    if (ControlFlags.BossRequest) BossScreen();
    if (ControlFlags.SoundToggle) ToggleSoundByKey();
}

// Polls the requests until the level's delay has passed, the drop key is held or the game
// is being quit.
void FallStep(GameState& game) {
    const uint16_t start = TickCount();
    for (;;) {
        PollRequests(game);
        if (TicksBetween(start, TickCount()) >= FallDelay(game.level)) return;
        if (ControlFlags.DropHeld || game.quit) return;
        WaitForInterrupt();
    }
}

// Fall steps until the piece can fall no further or the game is being quit.
void FallUntilRest(GameState& game) {
    for (;;) {
        FallStep(game);
        if (ControlFlags.DropHeld) AddPoints(game, DropPoints(game.level, LemmingCount));
        if (!CurrentPieceFits(game, CurrentPiece.column, int16_t(CurrentPiece.row + 1))) return;
        MoveCurrentPiece(0, 1);
        if (game.quit) return;
    }
}

// --- The piece at rest --------------------------------------------------------------------

void CountLock(GameState& game) {
    if (IsTask(game)) {
        CountTaskLock(game);
        return;
    }
    PieceStats& stats = game.pieceStats;
    const uint8_t kind = CurrentPiece.kind;
    ++stats.counts[kind];
    if (stats.counts[kind] > stats.highest) {
        ++stats.highest;
        ShowAllPieceStats(stats);
    } else {
        ShowPieceStats(kind, stats.counts[kind], uint16_t(stats.highest + 1));
    }
}

void AddFullHousePoints(GameState& game, uint8_t k) {
    AddPoints(game, FullHousePoints(game.mode, game.level, k));
    if (k == 4 && game.mode != kGameKill) PlaySampleAndWait(SampleStart);
}

// Each removed row brings a lemming into the well while fewer than 20 are out; a full well
// scores instead.
void AddRowLemmings(GameState& game, uint16_t rows) {
    for (uint8_t k = uint8_t(rows); k >= 1; --k) {
        if (LemmingCount >= kMaxLemmings) {
            AddFullHousePoints(game, k);
        } else {
            AddLemming(game);
        }
    }
}

void ClearRows(GameState& game) {
    uint16_t rows = 0;
    uint16_t rockRows = 0;
    AddPoints(game, ClearFullRows(game.board, rows, rockRows));
    if (rows == 0) return;
    game.entry.lines = uint16_t(game.entry.lines + rows);
    ShowLines(game.entry.lines);
    PlaySampleAndWait(SampleRowsCleared);
    if (IsTask(game)) CountTaskRows(game, rows, rockRows);
    AddRowLemmings(game, rows);
    if (IsTask(game)) CheckSaveGoal(game);
    ShowLemmingGauge();
}

void RaiseLevel(GameState& game) {
    if (IsTask(game)) {
        const uint16_t taskLines = uint16_t(game.entry.lines - game.linesAtTaskStart);
        if (LevelRises(game.level, taskLines)) ++game.level;
        return;
    }
    if (!LevelRises(game.level, game.entry.lines)) return;
    PlaySampleAndWait(SampleLevelUp);
    ++game.level;
    ShowLevel(game.level, game.mode, game.taskNumber);
}

// The lemmings the locked piece landed on die; their number is counted and scored.
void CrushLemmings(GameState& game) {
    const uint8_t crushed = RemoveCrushedLemmings();
    PieceRedrawEnabled = 0;
    if (!crushed) return;
    DrawCurrentPiece();
    ShowLemmingGauge();
    game.entry.killed = uint16_t(game.entry.killed + crushed);
    ShowDeadLemmings(game.entry.killed);
    AddPoints(game, CrushPoints(game.mode, crushed, (game.taskGoals & GoalSave) != 0));
    if (IsTask(game)) CheckKillGoal(game);
}

void LockAndScore(GameState& game) {
    LockPiece(CurrentPiece.column, CurrentPiece.row, CurrentPiece.cells, game.board);
    CountLock(game);
    CrushLemmings(game);
    AddPoints(game, RestPoints(CurrentPiece.row, LemmingCount, game.level));
    ClearRows(game);
    ShowScore(ReadScore(game.entry));
    RaiseLevel(game);
    if (IsTask(game) && game.taskGoals == 0) FinishTask(game);
}

// One piece from its spawn to its lock, or to the top-out or the quit.
void PlayPiece(GameState& game) {
    PieceRedrawEnabled = 0;
    if (IsTask(game) && game.taskGoals == 0) StartTask(game);
    NewPiece(game);
    if (!CurrentPieceFits(game, kSpawnColumn, kSpawnRow)) {
        if (IsTask(game)) {
            TaskTopOut(game);
        } else {
            game.quit = true;
        }
        return;
    }
    DrawCurrentPiece();
    PieceRedrawEnabled = 1;
    FallUntilRest(game);
    PlaySampleAndWait(SampleClick);
    if (game.quit) {
        PieceRedrawEnabled = 0;
        return;
    }
    LockAndScore(game);
}

// --- End of game ---------------------------------------------------------------------------

void ShowGameOver() {
    CurtainWell();
    DrawSilhouette(123, 70, kGameOverShadowColour, GameOverPicture);
    DrawPicture(120, 67, kTransparent, GameOverPicture);
    PlaySample(SampleGameOver);
}

// Until a key pressed after the picture appeared, or a click, or about ten seconds. The
// drop key held through the top-out repeats, and its repeats do not count.
void WaitAfterGameOver() {
    IgnoreEarlierKeys();
    MouseClicked = 0;
    const uint16_t start = TickCount();
    while (!KeyWaiting() && !(MousePresent && MouseClicked) &&
           TicksBetween(start, TickCount()) <= kGameOverWaitTicks) {
        WaitForInterrupt();
    }
    MouseClicked = 0;
    while (KeyWaiting()) ReadKey();
}

void EndGame(GameState& game) {
    RemoveAllLemmings(game);
    RemoveKeyboardHandler();
    ShowGameOver();
    WaitAfterGameOver();
    PanelWalkerFrame = 0;
}

}  // namespace

void GameLoop(ScoreEntry& entry, GameMode mode, uint8_t startLevel, uint8_t startHeight) {
    // A level or height beyond the menu's range would reach past the level names and the
    // well's rows.
    if (startLevel > kHighestLevel) startLevel = kHighestLevel;
    if (startHeight > kHighestStartHeight) startHeight = kHighestStartHeight;
    GameState game = {entry, mode, startLevel, startHeight};
    SetUpGame(game);
    while (!game.quit) PlayPiece(game);
    EndGame(game);
}
