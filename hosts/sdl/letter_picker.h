// SPDX-License-Identifier: GPL-2.0-or-later
// The pad's letter picker, for typing a name with a gamepad alone: a grid of characters the
// window host draws over the picture. The d-pad chooses a character, A types it, B deletes the
// last one, Y switches between capitals and small letters and Start closes the picker. It
// presses the keys a keyboard would (the character's key with the character, Backspace), so
// the program sees typing.
#pragma once

#include <SDL_gamecontroller.h>

#include "hosts/sdl/host_panels.h"
#include "hosts/sdl/keyboard_input.h"

class LetterPicker {
  public:
    explicit LetterPicker(KeyboardOutput output);

    bool open() const { return open_; }
    void Open();

    // A button pressed while the picker is open.
    void Press(SDL_GameControllerButton button);

    // What the window shows of it while it is open.
    HostPanel Panel() const;

  private:
    void Move(int rows, int columns);
    void Type(char character);
    void PressKey(SDL_Scancode scancode, char character);

    KeyboardOutput output_;
    bool open_ = false;
    bool small_ = false;
    int row_ = 0;
    int column_ = 0;
};

// The key that types `character` on a US keyboard (A for 'a' and 'A'); false for a character
// the picker does not offer.
bool PickerCharacterKey(char character, SDL_Scancode* scancode);
