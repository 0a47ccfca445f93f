#include "lemmings/animation_tick.h"

uint8_t AnimationEnabled = 0;
uint8_t PanelWalkerFrame = 0;
