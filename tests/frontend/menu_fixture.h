// SPDX-License-Identifier: GPL-2.0-or-later
// Running the menu, the title and the exit report on the headless machine, each test in a
// directory of its own (the program's current directory, where the score file lives).
#pragma once

#include <cstdint>
#include <vector>

#include "lemmings/score_tables.h"
#include "tests/support/score_fixture.h"
#include "tests/support/test_directory.h"
#include "tests/support/test_machine.h"

// A fresh directory and the machine's default settings, with no sound card left from an
// earlier run.
class FrontendTest : public TestDirectory {
  protected:
    void SetUp() override;
    void TearDown() override;
};

// A key that gives character `code` (already in the font's code page), at `at_ms`.
void TypeCode(std::vector<ScriptEvent>& events, uint32_t at_ms, uint8_t code);
// A left click at screen pixel (x, y).
void Click(std::vector<ScriptEvent>& events, uint32_t at_ms, int x, int y);

// What the program sets up before its menu: the sound card, graphics, mouse, font, buttons,
// the score file and the menu background; the menu's state as at start-up.
void PrepareMenu();
// PrepareMenu, then the menu until the player quits; returns 0.
int MenuProgram();

// The pixels of a screen rectangle (inclusive corners), row by row.
std::vector<uint8_t> ScreenRect(int x1, int y1, int x2, int y2);
