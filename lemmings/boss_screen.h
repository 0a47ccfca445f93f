// SPDX-License-Identifier: GPL-2.0-or-later
// The boss screen: on Tab the game hides behind a still text-mode page of a file viewer
// until Esc, then the game screen comes back exactly as it was.
#pragma once

#include <cstdint>

// The copy of the game screen kept while the text page shows.
constexpr uint32_t kBossScreenCopySize = 64000;

// Shows the text page until Esc and puts the game screen back; the piece, the lemmings and
// the music stand still meanwhile. Without the memory for the copy nothing is shown. Either
// way the boss request and the Esc are cleared, so the game goes on, and the keys still held
// (the Esc) are muted until they are let go.
void BossScreen();
