// SPDX-License-Identifier: GPL-2.0-or-later
// The title: the maker's signature turning above "presents" and the game's lettering.
#pragma once

#include <cstdint>

// The tick at which the turning signature was last drawn.
extern uint16_t LastFrameTick;

// Entered with a black palette; fades the title in, turns the signature once per tick until
// a key, a click or 546 ticks, consumes the key and fades out again. The title stays in the
// frame buffer.
void TitleSequence();

// Back to the state a fresh load of the program has (see ResetProgramImage).
void ResetTitleSequence();
