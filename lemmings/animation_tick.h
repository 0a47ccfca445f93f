// The gates and counters of the animation tick that the game and the menu set.
#pragma once

#include <cstdint>

// Bit 0 enables all work of the tick (off on the title, the boss screen and at exit).
extern uint8_t AnimationEnabled;
// 0: no walker on the Task-mode panel; 1..8: the walker's next frame.
extern uint8_t PanelWalkerFrame;
