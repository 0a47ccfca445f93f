// SPDX-License-Identifier: GPL-2.0-or-later
// The main menu: the player's name, the choice of game, level and height, the start of a game
// and the placing of its result, and the high-score display that stands in when nobody
// touches the menu.
#pragma once

#include <cstdint>

#include "gfx/mouse.h"
#include "lemmings/score_tables.h"

// What the last key or click asked for; also the ids of the menu's buttons.
constexpr uint8_t kActionNone = 0;
constexpr uint8_t kActionNextMode = 1;
constexpr uint8_t kActionLevelDown = 2;
constexpr uint8_t kActionLevelUp = 3;
constexpr uint8_t kActionHeightUp = 4;
constexpr uint8_t kActionHeightDown = 5;
constexpr uint8_t kActionQuit = 6;
constexpr uint8_t kActionStartGame = 7;

// HighlightRow when the last game's entry was not placed (kNotPlaced), and before any game.
constexpr uint8_t kNoHighlight = 255;

// A screen gives way to the other when nobody touches it for more ticks than this.
constexpr uint16_t kIdleTicks = 545;

// The limits of the name: characters, and the width below which another may be added.
constexpr uint8_t kNameMaxLength = kNameSize - 1;
constexpr uint16_t kNameMaxWidth = 136;

// The settings, the player's name and the three tables, as in the file.
extern ScoreFile ScoreImage;
// The row the game just played fills; kept outside the image.
extern ScoreEntry CandidateEntry;
extern uint8_t MenuAction;
extern uint8_t ShowingHighScores;  // 1 while the high-score display stands in for the menu
extern uint8_t HighlightRow;       // the last game's row in its table, kNotPlaced, kNoHighlight
extern uint8_t HighlightMode;      // the GameMode of the last game: the table HighlightRow is in
extern uint16_t IdleStart;         // 0: the menu is to be drawn in full before the wait
extern Button* ButtonList;
// This run's own results that made a table, the best kTableRows of each mode (the first
// OwnResultCount rows): every save puts back those the file lost.
extern ScoreTable OwnResults[kGameModeCount];
extern uint8_t OwnResultCount[kGameModeCount];

// The seven buttons over the pictured ones of the menu panel, listed by id 1..7.
void CreateMenuButtons();

// Runs the menu and the high-score display in turn until the player quits.
void MenuLoop();
// One pass: draw what is due, wait for input or the time limit, act on it. False when the
// player chose to quit.
bool MenuPass();

// Reads one key: sets MenuAction, or edits the name, or switches the sound.
void ReadMenuKey();
// Carries out actions 1..5 on the settings and redraws their field.
void CarryOutAction(uint8_t action);
// Adds `c` to the name when it has room and the font a glyph for it; Backspace's deletion.
void AddNameCharacter(uint8_t c);
void DeleteNameCharacter();

// Plays one game with the chosen settings and enters its result; the next pass shows the
// high-score display of that mode.
void StartGame();

// Reads the tables back from the file, as another program sharing it may have saved them,
// keeps this run's settings and name, and puts back this run's own results the file lacks.
void ReloadScoreTables();
// The save at exit: the file's tables as they are now, with this run's settings and results.
void SaveScoreFileAtExit();

// Back to the state a fresh load of the program has (see ResetProgramImage).
void ResetMainMenu();
