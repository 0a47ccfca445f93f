// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/keyboard_input.h"

#include "hosts/shared/code_page.h"

namespace {

// Splits each key press in two steps, because SDL reports the key and the text it typed as
// separate events. KeyDown looks up the binding and either keeps the key for the window, sends
// another PC key at once, or leaves the press pending; Text then completes a pending press with
// its character, and any other event flushes it without one. What each host key pressed is
// remembered in `sent_`, so KeyUp releases that same PC key even if the bindings changed
// meanwhile. Events must therefore arrive in queue order.
bool IsAltEnter(const SDL_Keysym& keysym) {
    const bool enter =
        keysym.scancode == SDL_SCANCODE_RETURN || keysym.scancode == SDL_SCANCODE_KP_ENTER;
    return enter && (keysym.mod & KMOD_ALT) != 0;
}

// Guards the arrays indexed by scancode; without it a value outside the table would read or write
// past them.
bool InRange(SDL_Scancode scancode) {
    return scancode > SDL_SCANCODE_UNKNOWN && scancode < SDL_NUM_SCANCODES;
}

}  // namespace

KeyboardTranslator::KeyboardTranslator(KeyboardOutput output, const InputBindings& bindings)
    : output_(output), bindings_(bindings) {}

void KeyboardTranslator::SetBindings(const InputBindings& bindings) {
    bindings_ = bindings;
}

BoundAction KeyboardTranslator::Handle(const SDL_Event& event) {
    // A pending press has to go out before the next key's make or its own break, or the machine
    // would see them in the wrong order.
    if (event.type != SDL_TEXTINPUT) Flush();
    switch (event.type) {
        case SDL_KEYDOWN:
            return KeyDown(event.key);
        case SDL_KEYUP:
            KeyUp(event.key);
            return BoundAction::kNone;
        case SDL_TEXTINPUT:
            Text(event.text.text);
            return BoundAction::kNone;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll();
            return BoundAction::kNone;
        default:
            return BoundAction::kNone;
    }
}

void KeyboardTranslator::Flush() {
    if (has_pending_) SendMake(0);
}

// The pending make is sent first so that the release covers it. With the flags cleared, a later
// key-up of these keys is ignored.
void KeyboardTranslator::ReleaseAll() {
    Flush();
    for (int i = 0; i < SDL_NUM_SCANCODES; ++i) {
        held_[i] = false;
        reserved_[i] = false;
    }
    output_.release_all();
}

BoundAction KeyboardTranslator::KeyDown(const SDL_KeyboardEvent& event) {
    const SDL_Scancode scancode = event.keysym.scancode;
    if (!InRange(scancode) || event.repeat != 0 || held_[scancode] || reserved_[scancode]) {
        return BoundAction::kNone;
    }
    // Alt+Enter is tested before the bindings, so it stays full screen whatever Enter is bound to.
    const BoundAction action =
        IsAltEnter(event.keysym) ? BoundAction::kFullScreen : KeyAction(bindings_, scancode);
    const SDL_Scancode pc_key = action == BoundAction::kNone ? scancode : BoundActionKey(action);
    if (pc_key == SDL_SCANCODE_UNKNOWN) {
        reserved_[scancode] = true;
        return action;
    }
    // A key without a set-1 code is not marked held, so its release is ignored too.
    if (!Set1KeyFor(pc_key, &sent_[scancode])) return BoundAction::kNone;
    held_[scancode] = true;
    // A redirected key does not wait for text, since its own letter would be wrong: with A bound
    // to "left", the Left arrow goes out with character 0.
    if (pc_key != scancode) {
        output_.key(sent_[scancode].code, sent_[scancode].extended, true, 0);
        return BoundAction::kNone;
    }
    has_pending_ = true;
    pending_ = scancode;
    return BoundAction::kNone;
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
    output_.key(sent_[scancode].code, sent_[scancode].extended, false, 0);
}

void KeyboardTranslator::Text(const char* text) {
    if (has_pending_) SendMake(CodePageCharacter(text));
}

void KeyboardTranslator::SendMake(uint8_t character) {
    has_pending_ = false;
    output_.key(sent_[pending_].code, sent_[pending_].extended, true, character);
}
