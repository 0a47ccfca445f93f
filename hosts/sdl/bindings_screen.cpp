// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/bindings_screen.h"

#include <string>

namespace {

// Lets the user rebind actions on a copy of the bindings taken at construction. Handle passes key
// presses to Key and pad presses to Button, which move the selection, start a wait, or take the
// press as the new binding when one is awaited. Their false result closes the screen and goes back
// through Handle. Panel turns the same state into text lines.
constexpr int kActionCount = static_cast<int>(kBoundActionCount);
constexpr size_t kNameColumn = 12;
constexpr size_t kNamesWidth = 40;

BoundAction ActionAt(int index) {
    return static_cast<BoundAction>(index);
}

}  // namespace

BindingsScreen::BindingsScreen(const InputBindings& bindings) : bindings_(bindings) {}

bool BindingsScreen::Handle(const SDL_Event& event) {
    // Repeats are dropped; otherwise holding Enter a little too long would bind Enter itself.
    if (event.type == SDL_KEYDOWN && event.key.repeat == 0) return Key(event.key.keysym.scancode);
    if (event.type == SDL_CONTROLLERBUTTONDOWN) {
        return Button(static_cast<SDL_GameControllerButton>(event.cbutton.button));
    }
    return true;
}

bool BindingsScreen::Key(SDL_Scancode key) {
    const size_t index = static_cast<size_t>(selected_);
    if (waiting_) {
        waiting_ = false;
        // Escape cancels the wait, so it cannot be bound here. The pad has no such way out: Button
        // binds whatever comes, B included.
        if (key == SDL_SCANCODE_ESCAPE) return true;
        bindings_.keys[index] = {key};
        changed_ = true;
        return true;
    }
    switch (key) {
        case SDL_SCANCODE_ESCAPE:
            return false;
        case SDL_SCANCODE_UP:
            Select(-1);
            break;
        case SDL_SCANCODE_DOWN:
            Select(1);
            break;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            waiting_ = true;
            break;
        case SDL_SCANCODE_DELETE: {
            const InputBindings defaults = DefaultBindings();
            bindings_.keys[index] = defaults.keys[index];
            bindings_.buttons[index] = defaults.buttons[index];
            changed_ = true;
            break;
        }
        default:
            break;
    }
    return true;
}

bool BindingsScreen::Button(SDL_GameControllerButton button) {
    if (waiting_) {
        waiting_ = false;
        bindings_.buttons[static_cast<size_t>(selected_)] = {button};
        changed_ = true;
        return true;
    }
    switch (button) {
        case SDL_CONTROLLER_BUTTON_B:
            return false;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            Select(-1);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            Select(1);
            break;
        case SDL_CONTROLLER_BUTTON_A:
            waiting_ = true;
            break;
        default:
            break;
    }
    return true;
}

void BindingsScreen::Select(int step) {
    // Adding kActionCount keeps the left side of % from going negative: from 0, step -1 gives the
    // last action, and from the last, step 1 gives 0.
    selected_ = (selected_ + step + kActionCount) % kActionCount;
}

HostPanel BindingsScreen::Panel() const {
    HostPanel panel;
    panel.dim_picture = true;
    panel.lines.emplace_back("Keys and buttons");
    panel.lines.emplace_back("");
    for (int i = 0; i < kActionCount; ++i) {
        std::string line = BoundActionName(ActionAt(i));
        line.resize(kNameColumn, ' ');
        std::string names = waiting_ && i == selected_ ? "press a key or a button..."
                                                       : BoundNames(bindings_, ActionAt(i));
        // A list of 45 characters keeps its first 37 and gains three dots, 40 in all.
        if (names.size() > kNamesWidth) names = names.substr(0, kNamesWidth - 3) + "...";
        line += names;
        line.resize(kNameColumn + kNamesWidth, ' ');
        panel.lines.push_back(line);
    }
    panel.lines.emplace_back("");
    panel.lines.emplace_back("Up, Down: choose  Enter: bind  Del: default  Esc: close");
    panel.highlight_line = selected_ + 2;
    panel.highlight_column = 0;
    panel.highlight_length = static_cast<int>(kNameColumn + kNamesWidth);
    return panel;
}
