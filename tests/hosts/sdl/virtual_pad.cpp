// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/hosts/sdl/virtual_pad.h"

// Gives tests a game controller without hardware: GamepadSupport starts the SDL subsystem,
// VirtualPad attaches and opens a virtual device, and its setters change the device's state. Those
// changes reach a GamepadTranslator only when PumpGamepadEvents runs. The subsystem must be up
// before a pad is made and outlive it.
GamepadSupport::GamepadSupport() : ok_(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {}

GamepadSupport::~GamepadSupport() {
    if (ok_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

VirtualPad::VirtualPad() {
    SDL_VirtualJoystickDesc desc = {};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    // One bit for each axis: six axes give 3Fh.
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.name = "test pad";
    device_index_ = SDL_JoystickAttachVirtualEx(&desc);
    if (device_index_ >= 0) joystick_ = SDL_JoystickOpen(device_index_);
}

VirtualPad::~VirtualPad() {
    Detach();
}

void VirtualPad::Detach() {
    if (joystick_ == nullptr) return;
    // The instance id stays with the device, but it can only be asked for while the joystick is
    // open.
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    SDL_JoystickClose(joystick_);
    // Makes a second call, such as the destructor's after an explicit Detach, return at once.
    joystick_ = nullptr;
    // The device index may have moved while other pads came and went.
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (SDL_JoystickGetDeviceInstanceID(index) == id) SDL_JoystickDetachVirtual(index);
    }
}

void VirtualPad::SetButton(SDL_GameControllerButton button, bool pressed) {
    SDL_JoystickSetVirtualButton(joystick_, button, pressed ? 1 : 0);
}

void VirtualPad::SetAxis(SDL_GameControllerAxis axis, int16_t value) {
    SDL_JoystickSetVirtualAxis(joystick_, axis, value);
}

void PumpGamepadEvents(GamepadTranslator* translator) {
    // Turns the state set on the virtual pad into events; the loop below then drains the queue.
    SDL_JoystickUpdate();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) translator->Handle(event);
}
