// SPDX-License-Identifier: GPL-2.0-or-later
// Turns SDL game controller events into key presses of the machine's keyboard, so that the
// program plays with a gamepad as with its own keys: the buttons press the PC keys of the
// actions they are bound to (input_bindings.h; by default the d-pad is the arrow keys, A and
// Start are Enter, B is the Down arrow (drop), Y is Backspace (pause), X is Tab and Back is
// Esc), and the left stick is the arrow keys (a held direction repeats as a held key does).
// Gamepads may come and go while the program runs.
#pragma once

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <cstdint>
#include <vector>

#include "hosts/sdl/input_bindings.h"
#include "hosts/sdl/keyboard_input.h"
#include "hosts/sdl/letter_picker.h"

// The left stick counts as pushed beyond this deflection, and as let go below the lower one.
constexpr int kStickPressDeflection = 16000;
constexpr int kStickReleaseDeflection = 10000;

class GamepadTranslator {
  public:
    explicit GamepadTranslator(KeyboardOutput output,
                               const InputBindings& bindings = DefaultBindings());
    ~GamepadTranslator();
    GamepadTranslator(const GamepadTranslator&) = delete;
    GamepadTranslator& operator=(const GamepadTranslator&) = delete;

    // Handles one event of the queue: a gamepad added or removed, a button, an axis. Returns
    // the window's own action a button press asks for, else kNone; kLetters also when the
    // letter picker (which the translator keeps: its buttons are the picker's while it is
    // open) changed.
    BoundAction Handle(const SDL_Event& event);

    const LetterPicker& picker() const { return picker_; }

    // The bindings from now on; every held key is released first.
    void SetBindings(const InputBindings& bindings);

    // Every key the gamepads hold is taken as released, without telling the machine (it has
    // released all its keys already: the window lost focus).
    void Forget();

  private:
    // One source of a key press: a button, or one of the left stick's four directions.
    static constexpr int kStickInputs = 4;
    static constexpr int kInputCount = SDL_CONTROLLER_BUTTON_MAX + kStickInputs;

    struct Pad {
        SDL_JoystickID id;
        SDL_GameController* controller;
        bool held[kInputCount];
        int stick_x;
        int stick_y;
        int stick_input;  // the input of the stick's direction now, -1 for none
    };

    void Open(int device_index);
    void Close(SDL_JoystickID id);
    Pad* Find(SDL_JoystickID id);
    BoundAction Button(SDL_JoystickID id, uint8_t button, bool pressed);
    BoundAction InputAction(int input) const;
    void Axis(SDL_JoystickID id, uint8_t axis, int16_t value);
    void SetInput(Pad* pad, int input, bool pressed);
    void ReleaseInputs(Pad* pad);

    KeyboardOutput output_;
    InputBindings bindings_;
    LetterPicker picker_;
    std::vector<Pad> pads_;
    int holders_[kBoundActionCount] = {};  // how many held inputs of all pads press each key
};

// The direction of the left stick at deflection (x, y), as the input of GamepadTranslator:
// 0 up, 1 down, 2 left, 3 right, -1 none. The axis deflected further decides; a direction
// held stays until its deflection falls below the release threshold, so that a stick resting
// near the threshold does not chatter.
int StickDirection(int x, int y, int held_direction);
