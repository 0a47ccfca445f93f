// SPDX-License-Identifier: GPL-2.0-or-later
// The bindings screen: the window host's own list of the actions with their keys and buttons,
// drawn over the picture while the program waits. Up and Down (or the d-pad) choose an action,
// Enter (or A) waits for the key or pad button to bind it to, which then becomes its one key or
// its one button; Delete puts the action's defaults back; Esc (or B) closes the screen.
#pragma once

#include <SDL_events.h>

#include "hosts/sdl/host_panels.h"
#include "hosts/sdl/input_bindings.h"

class BindingsScreen {
  public:
    explicit BindingsScreen(const InputBindings& bindings);

    // A key or button event while the screen is open; false once it closed.
    bool Handle(const SDL_Event& event);

    const InputBindings& bindings() const { return bindings_; }
    bool changed() const { return changed_; }
    HostPanel Panel() const;

  private:
    bool Key(SDL_Scancode key);
    bool Button(SDL_GameControllerButton button);
    void Select(int step);

    InputBindings bindings_;
    int selected_ = 0;
    bool waiting_ = false;  // for the key or button of the selected action
    bool changed_ = false;
};
