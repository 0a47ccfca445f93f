// SPDX-License-Identifier: GPL-2.0-or-later
// The menu screen and the high-score display that takes its place: the left panel (x 0..208)
// shows the menu or one best-five table, the side panel beside it is painted once.
#pragma once

#include <cstdint>

#include "assets/palette.h"
#include "game/game_mode.h"
#include "lemmings/score_tables.h"

extern const char* const kGameModeNames[kGameModeCount];

// The level index that stands for Task mode, whose level the menu does not choose.
constexpr uint8_t kTaskLevelIndex = 10;

// The name field: text at (7, 139) over black, a lemming as the cursor behind the name. Its
// black box ends at x 162; a name wider than the box (from a score file, or with the 149-pixel
// glyph 04h) is clipped there.
constexpr int16_t kNameX = 7;
constexpr int16_t kNameY = 139;
constexpr int16_t kNameBottom = kNameY + 7;
constexpr int16_t kNameFieldRight = 162;
constexpr uint8_t kNameFieldColour = kRampBlack;
// The best player of each kind of game stands beside its label, clear of the podium at x 172.
constexpr int16_t kBestNamesRight = 171;
// The names of the high-score display end at the left panel's edge, before the side panel.
constexpr int16_t kTableNamesRight = 207;
// The heading of the high-score display is built in a buffer of this size.
constexpr uint8_t kHeadingSize = 31;

// The frame of the whole screen, the credits line, the side panel and the thermometer's
// empty tube; once, at start-up.
void DrawMenuBackground();
// The menu's left panel with the player's name and the best player of each kind of game.
void DrawMenuPanel(const ScoreFile& file, const char* name);
// One best-five table in the left panel; row `highlight` (0..4) in the highlight colours.
void DrawHighScores(ScoreFile& file, GameMode mode, uint8_t highlight);
void ShowModeChoice(GameMode mode);
void ShowLevelChoice(uint8_t index);   // 0..9, or kTaskLevelIndex for "What...?"
void ShowHeightGauge(uint8_t height);  // 0..23

// The name in the name field, and a random lemming as the cursor `width` pixels after it
// where the field has room for it.
void DrawName(const char* name);
void DrawNameCursor(uint16_t width);
// Paints columns x1..x2 of the name field's rows black, as far as the field goes.
void EraseNameField(int32_t x1, int32_t x2);
// "The best five " and the word of the mode.
void BuildHighScoreHeading(GameMode mode, char* heading);
