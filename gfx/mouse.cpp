// SPDX-License-Identifier: GPL-2.0-or-later
// The mouse driver wrapped for the menus, and the on-screen buttons.
#include "gfx/mouse.h"

#include <new>

#include "gfx/frame_buffer.h"
#include "pc/mouse_driver.h"
#include "runtime/dos_bios.h"

// Wraps the mouse driver behind two shared flags and keeps the on-screen buttons as a linked list.
// MouseInit has to run first, because ShowPointer does nothing while MousePresent is 0.
// MouseWatchButtons then installs the handler that sets MouseClicked. The button functions test
// pointer coordinates against the list and redraw a button directly in the frame buffer.
uint8_t MousePresent = 0;
uint8_t MouseClicked = 0;

// Screen mask rows, then cursor mask rows; bit 15 is the leftmost pixel.
const uint16_t PointerArrow[32] = {
    0xFFFF, 0x8FFF, 0x8FFF, 0x87FF, 0x83FF, 0x81FF, 0x80FF, 0x807F, 0x803F, 0x801F, 0x800F,
    0x801F, 0x807F, 0x887F, 0xDC3F, 0xFC3F, 0x0000, 0x0000, 0x2000, 0x3000, 0x3800, 0x3C00,
    0x3E00, 0x3F00, 0x3F80, 0x3FC0, 0x3FE0, 0x3E00, 0x3300, 0x2300, 0x0180, 0x0180,
};

namespace {

constexpr int16_t kPointerHotX = 1;
constexpr int16_t kPointerHotY = 1;

constexpr uint8_t kReleasedLight = 30;
constexpr uint8_t kReleasedDark = 26;
constexpr uint8_t kPressedLight = 26;
constexpr uint8_t kPressedDark = 28;

}  // namespace

// Ignores its arguments, since the mask given to MouseWatchButtons already selects the events. The
// flag stays 1 until other code clears it.
void MouseEventHandler(uint16_t, uint16_t, uint16_t, uint16_t) {
    MouseClicked = 1;
}

void MouseInit() {
    uint16_t buttons = 0;
    MousePresent = uint8_t(MouseReset(&buttons));
    MouseClicked = 0;
    MouseSetGraphicsPointer(kPointerHotX, kPointerHotY, PointerArrow);
}

// Leaves MousePresent as it was, so a later ShowPointer still reaches the driver.
void MouseRelease() {
    uint16_t buttons = 0;
    MouseReset(&buttons);
    MouseClicked = 0;
}

void MouseShow() {
    MouseShowPointer();
}

void MouseHide() {
    MouseHidePointer();
}

uint16_t MouseX() {
    uint16_t buttons, x, y;
    MouseGetState(&buttons, &x, &y);
    return x;
}

uint16_t MouseY() {
    uint16_t buttons, x, y;
    MouseGetState(&buttons, &x, &y);
    return y;
}

void MouseSetRange(uint16_t xmin, uint16_t ymin, uint16_t xmax, uint16_t ymax) {
    MouseSetHorizontalRange(xmin, xmax);
    MouseSetVerticalRange(ymin, ymax);
}

void MouseWatchButtons(uint16_t mask) {
    MouseSetEventHandler(mask, MouseEventHandler);
}

void ShowPointer(bool show) {
    if (!MousePresent) return;
    if (show) {
        MouseShow();
    } else {
        MouseHide();
    }
}

// Builds the button in raw heap memory and links it in front of `next`, so the result is the new
// list head. On null, `next` is untouched and still the caller's to free.
Button* CreateButton(uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint8_t id, Button* next) {
    uint8_t* block = FarAlloc(sizeof(Button));
    if (block == nullptr) return nullptr;
    return new (block) Button{x, y, w, h, id, 0, next};
}

bool ButtonHit(const Button* button, uint16_t px, uint16_t py) {
    // One unsigned comparison checks both sides: with x = 100 and w = 50, px = 99 wraps to 65535
    // and misses, while px = 150 gives 50 and hits. The far edges count because the frame is drawn
    // on them.
    return uint16_t(px - button->x) <= button->w && uint16_t(py - button->y) <= button->h;
}

// Where buttons overlap, the one nearest the list head wins. 0 means no hit, so a button with id 0
// could not be told from a miss.
uint8_t ButtonAt(uint16_t px, uint16_t py, const Button* list) {
    for (const Button* button = list; button != nullptr; button = button->next) {
        if (ButtonHit(button, px, py)) return button->id;
    }
    return 0;
}

Button* FindButton(uint8_t id, Button* list) {
    for (Button* button = list; button != nullptr; button = button->next) {
        if (button->id == id) return button;
    }
    return nullptr;
}

void ToggleButton(Button* button) {
    // The pointer must be off the screen first, or its image would be shifted along with the
    // button's face.
    ShowPointer(false);
    int16_t x = int16_t(button->x);
    int16_t y = int16_t(button->y);
    int16_t right = int16_t(button->x + button->w);
    int16_t bottom = int16_t(button->y + button->h);
    uint8_t light, dark;
    if (button->pressed == 0) {
        // The two-pixel inset keeps the moved face inside the frame: with x = 10 and w = 40,
        // columns 12..48 land on 13..49, and the frame's right line is at 50.
        ShiftRectDownRight(int16_t(x + 2), int16_t(y + 2), int16_t(right - 2), int16_t(bottom - 2));
        light = kPressedLight;
        dark = kPressedDark;
        button->pressed = 1;
    } else {
        ShiftRectUpLeft(int16_t(x + 2), int16_t(y + 2), int16_t(right - 2), int16_t(bottom - 2));
        light = kReleasedLight;
        dark = kReleasedDark;
        button->pressed = 0;
    }
    // The frame, light at the top and left, dark at the bottom and right; the four corner
    // pixels stay as they are.
    DrawVLine(x, int16_t(y + 1), int16_t(bottom - 1), light);
    // The shift can overwrite these inner corner pixels, so they are drawn after it.
    PutPixel(int16_t(x + 1), int16_t(y + 1), light);
    PutPixel(int16_t(x + 1), int16_t(bottom - 1), light);
    DrawHLine(int16_t(x + 1), y, int16_t(right - 1), light);
    DrawVLine(right, int16_t(y + 1), int16_t(bottom - 1), dark);
    PutPixel(int16_t(right - 1), int16_t(y + 1), dark);
    PutPixel(int16_t(right - 1), int16_t(bottom - 1), dark);
    DrawHLine(int16_t(x + 1), bottom, int16_t(right - 1), dark);
    ShowPointer(true);
}

void FreeButtons(Button* list) {
    while (list != nullptr) {
        // Read before the block is freed, as the link lives inside it.
        Button* next = list->next;
        FarFree(reinterpret_cast<uint8_t*>(list));
        list = next;
    }
}

void ResetMouse() {
    MousePresent = 0;
    MouseClicked = 0;
}
