// SPDX-License-Identifier: GPL-2.0-or-later
// Video modes and palette fades.
#pragma once

#include <cstdint>

extern uint8_t SavedVideoMode;
extern uint8_t BlackPalette[768];

bool HasVga();
void EnterGraphicsMode();
void LeaveGraphicsMode();
void EnterTextMode();
void FadePalette(const uint8_t* from, const uint8_t* to, uint8_t steps);
// The steps of the program's fades to and from black.
constexpr uint8_t kFadeSteps = 7;

// Back to the state a fresh load of the program has (see ResetProgramImage).
void ResetVideo();
