// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/gamepad_input.h"

#include <SDL_scancode.h>

#include <cstdlib>

#include "hosts/sdl/scan_codes.h"

namespace {

constexpr int kStickUp = 0;
constexpr int kStickDown = 1;
constexpr int kStickLeft = 2;
constexpr int kStickRight = 3;

// The PC key of each PadKey, by the keyboard's own table.
constexpr SDL_Scancode kPadKeyScancodes[kPadKeyCount] = {
    SDL_SCANCODE_UP,     SDL_SCANCODE_DOWN,   SDL_SCANCODE_LEFT,      SDL_SCANCODE_RIGHT,
    SDL_SCANCODE_RETURN, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_TAB,
};

constexpr PadKey kStickKeys[] = {PadKey::kUp, PadKey::kDown, PadKey::kLeft, PadKey::kRight};

// The key of a button; false for the buttons the game has no use for.
bool ButtonKey(int button, PadKey* key) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            *key = PadKey::kUp;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        case SDL_CONTROLLER_BUTTON_B:
            *key = PadKey::kDown;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            *key = PadKey::kLeft;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            *key = PadKey::kRight;
            return true;
        case SDL_CONTROLLER_BUTTON_A:
        case SDL_CONTROLLER_BUTTON_START:
            *key = PadKey::kEnter;
            return true;
        case SDL_CONTROLLER_BUTTON_BACK:
            *key = PadKey::kEsc;
            return true;
        case SDL_CONTROLLER_BUTTON_Y:
            *key = PadKey::kBackspace;
            return true;
        case SDL_CONTROLLER_BUTTON_X:
            *key = PadKey::kTab;
            return true;
        default:
            return false;
    }
}

bool InputKey(int input, PadKey* key) {
    if (input >= SDL_CONTROLLER_BUTTON_MAX) {
        *key = kStickKeys[input - SDL_CONTROLLER_BUTTON_MAX];
        return true;
    }
    return ButtonKey(input, key);
}

// The direction's own deflection: how far the stick points that way.
int Deflection(int x, int y, int direction) {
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
    const bool horizontal = std::abs(x) >= std::abs(y);
    const int value = horizontal ? x : y;
    int direction = -1;
    if (std::abs(value) >= kStickPressDeflection) {
        direction = horizontal ? (value < 0 ? kStickLeft : kStickRight)
                               : (value < 0 ? kStickUp : kStickDown);
    }
    if (direction < 0 && held_direction >= 0 &&
        Deflection(x, y, held_direction) >= kStickReleaseDeflection) {
        return held_direction;
    }
    return direction;
}

GamepadTranslator::GamepadTranslator(KeyboardOutput output) : output_(output) {}

GamepadTranslator::~GamepadTranslator() {
    for (Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
}

void GamepadTranslator::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            Open(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            Close(event.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            Button(event.cbutton.which, event.cbutton.button,
                   event.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            Axis(event.caxis.which, event.caxis.axis, event.caxis.value);
            break;
        default:
            break;
    }
}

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

void GamepadTranslator::Button(SDL_JoystickID id, uint8_t button, bool pressed) {
    Pad* pad = Find(id);
    if (pad != nullptr && button < SDL_CONTROLLER_BUTTON_MAX) SetInput(pad, button, pressed);
}

void GamepadTranslator::Axis(SDL_JoystickID id, uint8_t axis, int16_t value) {
    Pad* pad = Find(id);
    if (pad == nullptr) return;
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
    if (pad->stick_input >= 0) SetInput(pad, pad->stick_input, false);
    pad->stick_input = direction < 0 ? -1 : SDL_CONTROLLER_BUTTON_MAX + direction;
    if (pad->stick_input >= 0) SetInput(pad, pad->stick_input, true);
}

void GamepadTranslator::SetInput(Pad* pad, int input, bool pressed) {
    PadKey key;
    if (pad->held[input] == pressed || !InputKey(input, &key)) return;
    pad->held[input] = pressed;
    int& holders = holders_[static_cast<int>(key)];
    holders += pressed ? 1 : -1;
    if (holders != (pressed ? 1 : 0)) return;  // another input holds the key as well
    Set1Key code;
    if (!Set1KeyFor(kPadKeyScancodes[static_cast<int>(key)], &code)) return;
    output_.key(code.code, code.extended, pressed, 0);
}

void GamepadTranslator::ReleaseInputs(Pad* pad) {
    for (int input = 0; input < kInputCount; ++input) SetInput(pad, input, false);
    pad->stick_input = -1;
}
