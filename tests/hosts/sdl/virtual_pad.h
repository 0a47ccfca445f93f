// SPDX-License-Identifier: GPL-2.0-or-later
// A gamepad for tests: an SDL virtual game controller with every button and axis, whose
// changes are pumped into a GamepadTranslator as the window host's event loop would.
#pragma once

#include <SDL.h>

#include "hosts/sdl/gamepad_input.h"

// Starts SDL's game controller support for one test, and stops it afterwards.
class GamepadSupport {
  public:
    GamepadSupport();
    ~GamepadSupport();
    bool ok() const { return ok_; }

  private:
    bool ok_;
};

class VirtualPad {
  public:
    VirtualPad();  // attached: SDL announces it as a new gamepad
    ~VirtualPad();
    void Detach();  // unplugged
    bool attached() const { return joystick_ != nullptr; }

    void SetButton(SDL_GameControllerButton button, bool pressed);
    void SetAxis(SDL_GameControllerAxis axis, int16_t value);

  private:
    int device_index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

// Hands every event SDL has now to `translator`.
void PumpGamepadEvents(GamepadTranslator* translator);
