// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/task_machine.h"

#include <gtest/gtest.h>

#include "assets/palette.h"
#include "assets/pictures.h"
#include "frontend/task_mode.h"
#include "game/keyboard_handler.h"
#include "game/random.h"
#include "gfx/frame_buffer.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "lemmings/animation_tick.h"
#include "lemmings/game_screen.h"
#include "lemmings/lemmings.h"
#include "pc/cpu.h"
#include "runtime/dos_bios.h"
#include "tests/support/program_start.h"

namespace {

// Runs test code as a program on the test machine, either through one whole GameLoop or as a body
// called on a drawn game screen. The public runners hand a program to RunTestProgram with scripted
// events and expect exit status 0. RunStartedTask builds on RunOnGameScreen: it makes the state
// with TaskGame, starts the task while timed pulses set the rotate request, then passes the state
// to the body.
int GameScreenProgram(const std::function<void()>& body) {
    StartScreen();
    DrawPicture(209, 3, 1, SidePanelPicture);
    DrawGameScreen(kGameTask);
    SetPalette(GamePalette);
    body();
    FreeFont(&GlobalFont);
    return 0;
}

// One whole game of `mode` into `entry`; `*endedAtMs`: when GameLoop returned.
int WholeGameProgram(GameMode mode, ScoreEntry& entry, double* endedAtMs) {
    // A fixed seed, set before anything else, starts each run from the same random state.
    SeedRandom(7);
    StartScreen();
    DrawPicture(209, 3, 1, SidePanelPicture);
    SetPalette(GamePalette);
    StartGameHooks();
    // Switched on only once the hooks are installed, and off again before they are removed.
    AnimationEnabled = 1;
    entry = ScoreEntry{};
    GameLoop(entry, mode, 0, 0);
    *endedAtMs = MachineMs();
    AnimationEnabled = 0;
    StopGameHooks();
    FreeFont(&GlobalFont);
    return 0;
}

}  // namespace

double RunWholeGame(GameMode mode, ScoreEntry& entry, const std::vector<ScriptEvent>& events) {
    // Stays -1 if the program ends before GameLoop has returned.
    double endedAtMs = -1;
    const int status =
        RunTestProgram([&] { return WholeGameProgram(mode, entry, &endedAtMs); }, events);
    EXPECT_EQ(status, 0) << "the game did not end";
    return endedAtMs;
}

int RunOnGameScreen(const std::function<void()>& body, const std::vector<ScriptEvent>& events) {
    const int status = RunTestProgram([&body] { return GameScreenProgram(body); }, events);
    EXPECT_EQ(status, 0) << "the program did not end by itself";
    return status;
}

GameState TaskGame(ScoreEntry& entry) {
    entry = ScoreEntry{};
    ResetScore(entry);
    GameState game = {entry, kGameTask, 0, 0};
    game.lives = 3;
    return game;
}

std::vector<ScriptEvent> BriefingKeyPulses(uint32_t untilMs) {
    std::vector<ScriptEvent> events;
    // Pulses come every 50 ms and stop short of untilMs: 200 gives 50, 100 and 150.
    for (uint32_t at = 50; at < untilMs; at += 50) {
        events.push_back(At(at, [] { ControlFlags.RotateRequest = 1; }));
    }
    return events;
}

int RunStartedTask(uint8_t task, const std::function<void(GameState&)>& body) {
    // Lives outside the program's lambda, which captures it by reference, so it lasts for the
    // whole run.
    ScoreEntry entry;
    return RunOnGameScreen(
        [&] {
            GameState game = TaskGame(entry);
            // TaskGame does not choose a task, so the number is set here, before StartTask.
            game.taskNumber = task;
            StartTask(game);
            body(game);
        },
        BriefingKeyPulses(5000));
}
