// SPDX-License-Identifier: GPL-2.0-or-later
// Turns SDL's keyboard events into the machine's key presses: set-1 make and break codes,
// each make carrying the character its text input gave, with the host's own key repeats
// dropped (the keyboard controller makes its own typematic repeat). A key bound to a game
// action presses that action's PC key (without a character: the BIOS gives the key's own); the
// keys of the window's own actions (full screen, screenshot, volume) and Alt+Enter are kept
// from the program.
#pragma once

#include <SDL_events.h>

#include <cstdint>

#include "hosts/sdl/input_bindings.h"
#include "hosts/sdl/scan_codes.h"

struct KeyboardOutput {
    void (*key)(uint8_t scan_code, bool extended, bool pressed, uint8_t character);
    void (*release_all)();
};

class KeyboardTranslator {
  public:
    explicit KeyboardTranslator(KeyboardOutput output,
                                const InputBindings& bindings = DefaultBindings());

    // Handles one event of the queue, in order. Returns the window's own action the event
    // asks for (Alt+Enter: kFullScreen), else kNone.
    BoundAction Handle(const SDL_Event& event);

    // The bindings from the next key press on.
    void SetBindings(const InputBindings& bindings);
    const InputBindings& bindings() const { return bindings_; }

    // The event queue ran dry: a key press still waiting for its text goes out without one.
    void Flush();

    // The window lost focus: every held key is released.
    void ReleaseAll();

  private:
    BoundAction KeyDown(const SDL_KeyboardEvent& event);
    void KeyUp(const SDL_KeyboardEvent& event);
    void Text(const char* text);
    void SendMake(uint8_t character);

    KeyboardOutput output_;
    InputBindings bindings_;
    bool held_[SDL_NUM_SCANCODES] = {};
    Set1Key sent_[SDL_NUM_SCANCODES] = {};   // the PC key a held key pressed
    bool reserved_[SDL_NUM_SCANCODES] = {};  // pressed as a window key; its release too
    bool has_pending_ = false;
    SDL_Scancode pending_ = SDL_SCANCODE_UNKNOWN;
};
