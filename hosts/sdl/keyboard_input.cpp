// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/keyboard_input.h"

#include "hosts/sdl/scan_codes.h"
#include "hosts/shared/code_page.h"

namespace {

bool IsWindowKey(const SDL_Keysym& keysym) {
    if (keysym.scancode == SDL_SCANCODE_F11) return true;
    const bool enter =
        keysym.scancode == SDL_SCANCODE_RETURN || keysym.scancode == SDL_SCANCODE_KP_ENTER;
    return enter && (keysym.mod & KMOD_ALT) != 0;
}

bool InRange(SDL_Scancode scancode) {
    return scancode > SDL_SCANCODE_UNKNOWN && scancode < SDL_NUM_SCANCODES;
}

}  // namespace

KeyboardTranslator::KeyboardTranslator(KeyboardOutput output) : output_(output) {}

bool KeyboardTranslator::Handle(const SDL_Event& event) {
    if (event.type != SDL_TEXTINPUT) Flush();
    switch (event.type) {
        case SDL_KEYDOWN:
            return KeyDown(event.key);
        case SDL_KEYUP:
            KeyUp(event.key);
            return false;
        case SDL_TEXTINPUT:
            Text(event.text.text);
            return false;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll();
            return false;
        default:
            return false;
    }
}

void KeyboardTranslator::Flush() {
    if (has_pending_) SendMake(0);
}

void KeyboardTranslator::ReleaseAll() {
    Flush();
    for (int i = 0; i < SDL_NUM_SCANCODES; ++i) {
        held_[i] = false;
        reserved_[i] = false;
    }
    output_.release_all();
}

bool KeyboardTranslator::KeyDown(const SDL_KeyboardEvent& event) {
    const SDL_Scancode scancode = event.keysym.scancode;
    if (!InRange(scancode) || event.repeat != 0 || held_[scancode] || reserved_[scancode]) {
        return false;
    }
    if (IsWindowKey(event.keysym)) {
        reserved_[scancode] = true;
        return true;
    }
    Set1Key key;
    if (!Set1KeyFor(scancode, &key)) return false;
    held_[scancode] = true;
    has_pending_ = true;
    pending_ = scancode;
    return false;
}

void KeyboardTranslator::KeyUp(const SDL_KeyboardEvent& event) {
    const SDL_Scancode scancode = event.keysym.scancode;
    if (!InRange(scancode)) return;
    if (reserved_[scancode]) {
        reserved_[scancode] = false;
        return;
    }
    if (!held_[scancode]) return;
    held_[scancode] = false;
    Set1Key key;
    Set1KeyFor(scancode, &key);
    output_.key(key.code, key.extended, false, 0);
}

void KeyboardTranslator::Text(const char* text) {
    if (has_pending_) SendMake(CodePageCharacter(text));
}

void KeyboardTranslator::SendMake(uint8_t character) {
    has_pending_ = false;
    Set1Key key;
    Set1KeyFor(pending_, &key);
    output_.key(key.code, key.extended, true, character);
}
