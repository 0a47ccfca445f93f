// SPDX-License-Identifier: GPL-2.0-or-later
// Turns SDL's keyboard events into the machine's key presses: set-1 make and break codes,
// each make carrying the character its text input gave, with the host's own key repeats
// dropped (the keyboard controller makes its own typematic repeat) and the window keys
// (F11, Alt+Enter) kept from the program.
#pragma once

#include <SDL_events.h>

#include <cstdint>

struct KeyboardOutput {
    void (*key)(uint8_t scan_code, bool extended, bool pressed, uint8_t character);
    void (*release_all)();
};

class KeyboardTranslator {
  public:
    explicit KeyboardTranslator(KeyboardOutput output);

    // Handles one event of the queue, in order. Returns true when the event asks to toggle
    // full screen.
    bool Handle(const SDL_Event& event);

    // The event queue ran dry: a key press still waiting for its text goes out without one.
    void Flush();

    // The window lost focus: every held key is released.
    void ReleaseAll();

  private:
    bool KeyDown(const SDL_KeyboardEvent& event);
    void KeyUp(const SDL_KeyboardEvent& event);
    void Text(const char* text);
    void SendMake(uint8_t character);

    KeyboardOutput output_;
    bool held_[SDL_NUM_SCANCODES] = {};
    bool reserved_[SDL_NUM_SCANCODES] = {};  // pressed as a window key; its release too
    bool has_pending_ = false;
    SDL_Scancode pending_ = SDL_SCANCODE_UNKNOWN;
};
