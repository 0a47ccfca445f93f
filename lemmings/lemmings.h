// The lemmings in the well: the counters the game loop and the animation tick share.
#pragma once

#include <cstdint>

// The most lemmings that can be out at once.
constexpr uint8_t kMaxLemmings = 20;

// The number of lemmings in the list. Also the tick's gate: it steps lemmings only while
// this is non-zero, so code that rearranges the well saves it, sets it to 0 and restores it.
extern uint8_t LemmingCount;
// 1 while the animation tick may redraw the falling piece over the lemmings.
extern uint8_t PieceRedrawEnabled;
