// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/gamepad_input.h"

#include <SDL_scancode.h>

#include <cstdlib>

#include "hosts/sdl/scan_codes.h"

namespace {

// Turns controller events into key presses and releases. Handle passes an event to Open, Close,
// Button or Axis; buttons and stick directions share one numbering of inputs, and both end in
// SetInput, which counts in `holders_` how many inputs hold each action and sends a key only when
// the first presses it or the last lets go. While the letter picker is open, button presses go to
// it and the stick is ignored. Held inputs must be released before anything that changes what they
// mean.
constexpr int kStickUp = 0;
constexpr int kStickDown = 1;
constexpr int kStickLeft = 2;
constexpr int kStickRight = 3;

// Indexed by stick direction, so the order must match kStickUp to kStickRight.
constexpr BoundAction kStickActions[] = {BoundAction::kRotate, BoundAction::kDrop,
                                         BoundAction::kLeft, BoundAction::kRight};

// The direction's own deflection: how far the stick points that way.
int Deflection(int x, int y, int direction) {
    // SDL's y axis grows downwards: y = -20000 is a deflection of 20000 up and of -20000 down.
    switch (direction) {
        case kStickUp:
            return -y;
        case kStickDown:
            return y;
        case kStickLeft:
            return -x;
        default:
            return x;
    }
}

}  // namespace

int StickDirection(int x, int y, int held_direction) {
    // On an exact diagonal the horizontal axis wins.
    const bool horizontal = std::abs(x) >= std::abs(y);
    const int value = horizontal ? x : y;
    int direction = -1;
    if (std::abs(value) >= kStickPressDeflection) {
        direction = horizontal ? (value < 0 ? kStickLeft : kStickRight)
                               : (value < 0 ? kStickUp : kStickDown);
    }
    // With right held, x falling from 20000 to 12000 is below the press threshold but above the
    // release one, so right stays; at 9000 the result is -1. A new direction past the press
    // threshold takes over at once: x = 12000, y = 17000 gives down.
    if (direction < 0 && held_direction >= 0 &&
        Deflection(x, y, held_direction) >= kStickReleaseDeflection) {
        return held_direction;
    }
    return direction;
}

GamepadTranslator::GamepadTranslator(KeyboardOutput output, const InputBindings& bindings)
    : output_(output), bindings_(bindings), picker_(output) {}

void GamepadTranslator::SetBindings(const InputBindings& bindings) {
    // Must come before the assignment: SetInput looks the action up in the current bindings, so a
    // later release would go to the new key and leave the old one pressed.
    for (Pad& pad : pads_) ReleaseInputs(&pad);
    bindings_ = bindings;
}

GamepadTranslator::~GamepadTranslator() {
    for (Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
}

BoundAction GamepadTranslator::Handle(const SDL_Event& event) {
    switch (event.type) {
        // SDL gives a device index in `which` when a controller is added, but an instance id when
        // one is removed.
        case SDL_CONTROLLERDEVICEADDED:
            Open(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            Close(event.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            return Button(event.cbutton.which, event.cbutton.button,
                          event.type == SDL_CONTROLLERBUTTONDOWN);
        case SDL_CONTROLLERAXISMOTION:
            Axis(event.caxis.which, event.caxis.axis, event.caxis.value);
            break;
        default:
            break;
    }
    return BoundAction::kNone;
}

// Holds and counts are cleared together; a count left above 0 would keep the next press from being
// sent. The stick's position is kept, so a stick still pushed presses its key again at its next
// motion event.
void GamepadTranslator::Forget() {
    for (Pad& pad : pads_) {
        for (bool& held : pad.held) held = false;
        pad.stick_input = -1;
    }
    for (int& holders : holders_) holders = 0;
}

void GamepadTranslator::Open(int device_index) {
    SDL_GameController* controller = SDL_GameControllerOpen(device_index);
    if (controller == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (Find(id) != nullptr) {
        SDL_GameControllerClose(controller);  // opened already: SDL counts the openings
        return;
    }
    Pad pad{id, controller, {}, 0, 0, -1};
    pads_.push_back(pad);
}

void GamepadTranslator::Close(SDL_JoystickID id) {
    for (auto pad = pads_.begin(); pad != pads_.end(); ++pad) {
        if (pad->id != id) continue;
        // Released before the pad is erased, or its share of `holders_` would remain and the keys
        // would stay pressed.
        ReleaseInputs(&*pad);
        SDL_GameControllerClose(pad->controller);
        pads_.erase(pad);
        return;
    }
}

GamepadTranslator::Pad* GamepadTranslator::Find(SDL_JoystickID id) {
    for (Pad& pad : pads_) {
        if (pad.id == id) return &pad;
    }
    return nullptr;
}

BoundAction GamepadTranslator::Button(SDL_JoystickID id, uint8_t button, bool pressed) {
    Pad* pad = Find(id);
    // Inputs from SDL_CONTROLLER_BUTTON_MAX up are the stick's, so a larger button number would be
    // taken for a direction.
    if (pad == nullptr || button >= SDL_CONTROLLER_BUTTON_MAX) return BoundAction::kNone;
    if (picker_.open()) {
        if (!pressed) return BoundAction::kNone;
        picker_.Press(static_cast<SDL_GameControllerButton>(button));
        return BoundAction::kLetters;
    }
    const BoundAction action = InputAction(button);
    if (action == BoundAction::kLetters) {
        if (!pressed) return BoundAction::kNone;
        // From here on button releases are swallowed by the picker branch, so keys held on any pad
        // must be let go now.
        for (Pad& each : pads_) ReleaseInputs(&each);
        picker_.Open();
        return action;
    }
    // An action with no PC key belongs to the window: it is returned once, on the press, and never
    // marked as held.
    if (action != BoundAction::kNone && BoundActionKey(action) == SDL_SCANCODE_UNKNOWN) {
        return pressed ? action : BoundAction::kNone;
    }
    SetInput(pad, button, pressed);
    return BoundAction::kNone;
}

BoundAction GamepadTranslator::InputAction(int input) const {
    if (input >= SDL_CONTROLLER_BUTTON_MAX) return kStickActions[input - SDL_CONTROLLER_BUTTON_MAX];
    return ButtonAction(bindings_, static_cast<SDL_GameControllerButton>(input));
}

void GamepadTranslator::Axis(SDL_JoystickID id, uint8_t axis, int16_t value) {
    Pad* pad = Find(id);
    if (pad == nullptr || picker_.open()) return;
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
        pad->stick_x = value;
    } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {
        pad->stick_y = value;
    } else {
        return;
    }
    const int held = pad->stick_input < 0 ? -1 : pad->stick_input - SDL_CONTROLLER_BUTTON_MAX;
    const int direction = StickDirection(pad->stick_x, pad->stick_y, held);
    if (direction == held) return;
    // The old direction is let go before the new one is pressed, so one stick holds at most one
    // key.
    if (pad->stick_input >= 0) SetInput(pad, pad->stick_input, false);
    pad->stick_input = direction < 0 ? -1 : SDL_CONTROLLER_BUTTON_MAX + direction;
    if (pad->stick_input >= 0) SetInput(pad, pad->stick_input, true);
}

void GamepadTranslator::SetInput(Pad* pad, int input, bool pressed) {
    const BoundAction action = InputAction(input);
    // An event that repeats the present state is dropped, which keeps the counts in step with
    // `held`.
    if (pad->held[input] == pressed || action == BoundAction::kNone) return;
    Set1Key code;
    if (!Set1KeyFor(BoundActionKey(action), &code)) return;
    pad->held[input] = pressed;
    // With the d-pad and the stick both bound to left, the second press makes the count 2 and
    // sends nothing; the first release makes it 1, also silent; the second makes it 0 and sends
    // the key's release.
    int& holders = holders_[static_cast<int>(action)];
    holders += pressed ? 1 : -1;
    if (holders != (pressed ? 1 : 0)) return;  // another input holds the key as well
    output_.key(code.code, code.extended, pressed, 0);
}

void GamepadTranslator::ReleaseInputs(Pad* pad) {
    for (int input = 0; input < kInputCount; ++input) SetInput(pad, input, false);
    pad->stick_input = -1;
}
