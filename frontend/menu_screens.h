// The menu screen and the high-score display that takes its place: the left panel (x 0..208)
// shows the menu or one best-five table, the side panel beside it is painted once.
#pragma once

#include <cstdint>

#include "game/game_mode.h"
#include "lemmings/score_tables.h"

extern const char* const GameModeNames[kGameModeCount];

// The level index that stands for Task mode, whose level the menu does not choose.
constexpr uint8_t kTaskLevelIndex = 10;

// The name field: text at (7, 139) over black, a lemming as the cursor behind the name.
constexpr int16_t kNameX = 7;
constexpr int16_t kNameY = 139;
constexpr uint8_t kNameFieldColour = 16;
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

// The name in the name field, and a random lemming as the cursor `width` pixels after it.
void DrawName(const char* name);
void DrawNameCursor(uint16_t width);
// "The best five " and the word of the mode.
void BuildHighScoreHeading(GameMode mode, char* heading);
