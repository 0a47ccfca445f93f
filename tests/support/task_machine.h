// SPDX-License-Identifier: GPL-2.0-or-later
// The headless machine set up as a Task game finds it: the graphics mode with the game
// palette, the font loaded, the side panel and the Task game screen drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontend/game_loop.h"
#include "tests/support/test_machine.h"

// Runs `body` as the machine's program on the game screen of a Task game.
int RunOnGameScreen(const std::function<void()>& body, const std::vector<ScriptEvent>& events = {});

// One whole game of `mode` at level 0 and height 0, as the menu starts it: the animation
// tick installed and enabled, the side panel drawn. `entry` receives the result; the
// machine time in ms at which GameLoop returned is the result.
double RunWholeGame(GameMode mode, ScoreEntry& entry, const std::vector<ScriptEvent>& events);

// A fresh Task-mode game state on `entry` (score 0).
GameState TaskGame(ScoreEntry& entry);

// Sets RotateRequest every 50 ms until `untilMs`: each task briefing ends at the first
// pulse after its curtain.
std::vector<ScriptEvent> BriefingKeyPulses(uint32_t untilMs);

// Runs `body` on a Task game whose task `task` (0-based) has been started: its briefing is
// ended by BriefingKeyPulses and its board built.
int RunStartedTask(uint8_t task, const std::function<void(GameState&)>& body);
