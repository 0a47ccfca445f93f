// SPDX-License-Identifier: GPL-2.0-or-later
// The mouse driver on interrupt 33h. Coordinates are the driver's: in mode 13h the
// horizontal unit is half a pixel (screen x = driver x / 2); y is in pixels.
#pragma once

#include <cstdint>

// The handler installed with function 0Ch: called from the driver's interrupt with the
// condition mask of the event (AX), the button state (BX) and the position (CX, DX).
using MouseEventHandlerFunction = void (*)(uint16_t condition, uint16_t buttons, uint16_t x,
                                           uint16_t y);

uint16_t MouseReset(uint16_t* buttons);  // 0: FFFFh when installed, 0 when not; hides pointer
void MouseShowPointer();                 // 1
void MouseHidePointer();                 // 2
void MouseGetState(uint16_t* buttons, uint16_t* x, uint16_t* y);  // 3
void MouseSetHorizontalRange(uint16_t min, uint16_t max);         // 7
void MouseSetVerticalRange(uint16_t min, uint16_t max);           // 8
// 9: hot spot and 16 words of screen mask followed by 16 words of cursor mask.
void MouseSetGraphicsPointer(int16_t hot_x, int16_t hot_y, const uint16_t* masks);
void MouseSetEventHandler(uint16_t mask, MouseEventHandlerFunction handler);  // 0Ch
