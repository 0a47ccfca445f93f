#include "lemmings/lemmings.h"

uint8_t LemmingCount = 0;
uint8_t PieceRedrawEnabled = 0;
