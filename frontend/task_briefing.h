// SPDX-License-Identifier: GPL-2.0-or-later
// The briefing at the start of every task: its number and its goals, written over the grey
// curtain that closes the well.
#pragma once

#include <cstdint>

// Where the briefing's lines stand: centred on the middle of the well, the title at the top
// and the goals below it, one line each.
constexpr int16_t kBriefingCentreX = 160;
constexpr int16_t kBriefingTitleY = 30;
constexpr int16_t kBriefingFirstGoalY = 60;
constexpr int16_t kBriefingLineStep = 15;

// Draws the title and goal lines of task 0..49 and returns at once; nothing is erased first.
void ShowTaskBriefing(uint8_t task);
// The same for the task numbered task + 1 with the goals of the 90-byte `record`.
void ShowBriefingOf(uint8_t task, const uint8_t* record);
