// SPDX-License-Identifier: GPL-2.0-or-later
// Small wells for the lemming tests: boards from text, lemmings placed by hand, and what the
// screen shows of them, all on the headless virtual PC.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/playfield.h"
#include "lemmings/lemmings.h"
#include "tests/support/board_text.h"
#include "tests/support/screen_checks.h"
#include "tests/support/test_machine.h"

// Draws every cube and rock of rows 0..23 as the game would (cubes of colour 1 + column % 7).
void DrawBoard(const Playfield& board);

// Runs `body` as the machine's program, with the lemming and tick state as the program
// starts (empty list, no splat buffer, every gate 0), the screen in mode 13h with the game
// palette, and the random generator seeded with 1.
int RunInWell(const std::function<void()>& body, const std::vector<ScriptEvent>& events = {},
              uint32_t stopAfterMs = kDefaultStopAfterMs);

// A lemming created at (x, y) and linked at the head of the list, then given `frame`.
Lemming* AddLemming(Playfield& board, uint8_t x, uint8_t y, uint8_t frame);
// The lemmings of the list, newest first.
std::vector<Lemming*> ListedLemmings();

// Screen tests (and PictureShown of screen_checks.h).
bool LemmingShown(int x, int y, uint8_t frame);
// No pixel of the 5 x 8 box at (x, y) other than black (0 or 16).
bool BoxBlack(int x, int y);
// A copy of the whole frame buffer.
std::vector<uint8_t> ScreenCopy();
// Fills the screen with a pattern of many colours, none of them 0 or 16.
void PaintPattern();
