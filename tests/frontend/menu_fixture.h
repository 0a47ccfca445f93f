// Running the menu, the title and the exit report on the headless machine, each test in a
// directory of its own (the program's current directory, where the score file lives).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "lemmings/score_tables.h"
#include "tests/support/test_machine.h"

class FrontendTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path directory_;
    std::filesystem::path previous_;
};

// A key pressed at `at_ms` and released 30 ms later.
void Press(std::vector<ScriptEvent>& events, uint32_t at_ms, const char* key_name);
// A key that gives character `code` (already in the font's code page), at `at_ms`.
void TypeCode(std::vector<ScriptEvent>& events, uint32_t at_ms, uint8_t code);
// A left click at screen pixel (x, y).
void Click(std::vector<ScriptEvent>& events, uint32_t at_ms, int x, int y);

// What the program sets up before its menu: the sound card, graphics, mouse, font, buttons,
// the score file and the menu background; the menu's state as at start-up.
void PrepareMenu();
// PrepareMenu, then the menu until the player quits; returns 0.
int MenuProgram();

// A score row with a matching check value.
ScoreEntry Row(const char* name, int32_t score, uint16_t killed = 0, uint16_t lines = 0);
// Writes `image` as a valid score file into the current directory.
void WriteScoreFile(const ScoreFile& image);
std::vector<uint8_t> ReadWholeFile(const char* name);

// The pixels of a screen rectangle (inclusive corners), row by row.
std::vector<uint8_t> ScreenRect(int x1, int y1, int x2, int y2);
