// SPDX-License-Identifier: GPL-2.0-or-later
// The mouse (optional, menus only) and the on-screen buttons.
#pragma once

#include <cstdint>

extern uint8_t MousePresent;
extern uint8_t MouseClicked;
extern const uint16_t PointerArrow[32];

void MouseInit();
void MouseShow();
void MouseHide();
uint16_t MouseX();
uint16_t MouseY();
void MouseSetRange(uint16_t xmin, uint16_t ymin, uint16_t xmax, uint16_t ymax);
void MouseWatchButtons(uint16_t mask);
void ShowPointer(bool show);
// At exit: resets the driver, which hides the pointer and detaches the event handler.
void MouseRelease();
// Installed by MouseWatchButtons: the driver calls it on a watched event; sets MouseClicked.
void MouseEventHandler(uint16_t condition, uint16_t buttons, uint16_t x, uint16_t y);

// A clickable rectangle, one heap object each, kept in a list the list owns.
struct Button {
    uint16_t x, y, w, h;
    uint8_t id;
    uint8_t pressed;
    Button* next;
};

Button* CreateButton(uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint8_t id, Button* next);
bool ButtonHit(const Button* button, uint16_t px, uint16_t py);
uint8_t ButtonAt(uint16_t px, uint16_t py, const Button* list);
Button* FindButton(uint8_t id, Button* list);
void ToggleButton(Button* button);
void FreeButtons(Button* list);

// Back to the state a fresh load of the program has (see ResetProgramImage).
void ResetMouse();
