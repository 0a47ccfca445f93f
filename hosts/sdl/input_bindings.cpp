// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/input_bindings.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <iterator>

#include "hosts/desktop/xdg_folders.h"
#include "pc/host_api/host_files.h"

namespace {

// A bindings file is a few dozen short lines; these bound what a wrong file makes the
// program read and keep.
constexpr size_t kMaxFileBytes = 16384;
// Checked on the raw line, before trimming, so blanks and a carriage return count towards it too.
constexpr size_t kMaxLineBytes = 200;
// Keys and buttons written on one line are counted together; those the action keeps from before
// are not.
constexpr size_t kMaxNamesPerAction = 8;
// The trailing space belongs to the prefix: it is what TakeName uses to tell "Pad b", a pad
// button, from a key name such as "B".
constexpr char kPadPrefix[] = "Pad ";
constexpr size_t kPadPrefixLength = sizeof(kPadPrefix) - 1;

// One row of the action table: the name used in the file, the help text, and the keys and buttons
// the action starts with. `pc_key` is what the action presses in the machine; SDL_SCANCODE_UNKNOWN
// there marks an action of the window itself, and KeyboardTranslator::KeyDown relies on that mark
// to keep the key from the program.
struct ActionRule {
    const char* name;
    const char* help;
    SDL_Scancode pc_key;
    std::vector<SDL_Scancode> keys;
    std::vector<SDL_GameControllerButton> buttons;
};

// Looks the action up by its enum value, so the rows must stand in the order of BoundAction. kNone
// has no row: callers must test for it first, since its value is one past the end of the table.
const ActionRule& Rule(BoundAction action) {
    static const ActionRule kRules[] = {
        {"left",
         "move left (the Left arrow)",
         SDL_SCANCODE_LEFT,
         {SDL_SCANCODE_LEFT},
         {SDL_CONTROLLER_BUTTON_DPAD_LEFT}},
        {"right",
         "move right (the Right arrow)",
         SDL_SCANCODE_RIGHT,
         {SDL_SCANCODE_RIGHT},
         {SDL_CONTROLLER_BUTTON_DPAD_RIGHT}},
        {"rotate",
         "rotate; in the menu, height up (the Up arrow)",
         SDL_SCANCODE_UP,
         {SDL_SCANCODE_UP},
         {SDL_CONTROLLER_BUTTON_DPAD_UP}},
        {"drop",
         "drop while held; in the menu, height down (the Down arrow)",
         SDL_SCANCODE_DOWN,
         {SDL_SCANCODE_DOWN},
         {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_B}},
        {"enter",
         "rotate; in the menu, start a game (Enter)",
         SDL_SCANCODE_RETURN,
         {SDL_SCANCODE_RETURN},
         {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_START}},
        {"pause",
         "pause; in the menu, delete a letter (Backspace)",
         SDL_SCANCODE_BACKSPACE,
         {SDL_SCANCODE_BACKSPACE},
         {SDL_CONTROLLER_BUTTON_Y}},
        {"quit",
         "quit (Esc)",
         SDL_SCANCODE_ESCAPE,
         {SDL_SCANCODE_ESCAPE},
         {SDL_CONTROLLER_BUTTON_BACK}},
        {"boss",
         "the boss screen; in the menu, the kind of game (Tab)",
         SDL_SCANCODE_TAB,
         {SDL_SCANCODE_TAB},
         {SDL_CONTROLLER_BUTTON_X}},
        {"sound",
         "sound on or off (the key left of 1)",
         SDL_SCANCODE_GRAVE,
         {SDL_SCANCODE_GRAVE},
         {}},
        {"fullscreen",
         "the window: full screen or not",
         SDL_SCANCODE_UNKNOWN,
         {SDL_SCANCODE_F11},
         {}},
        {"screenshot",
         "the window: save the picture as a PNG",
         SDL_SCANCODE_UNKNOWN,
         {SDL_SCANCODE_F12},
         {}},
        {"volume-down",
         "the window: volume 10 % lower",
         SDL_SCANCODE_UNKNOWN,
         {SDL_SCANCODE_F9},
         {}},
        {"volume-up",
         "the window: volume 10 % higher",
         SDL_SCANCODE_UNKNOWN,
         {SDL_SCANCODE_F10},
         {}},
        {"bindings",
         "the window: the bindings screen (the game waits meanwhile)",
         SDL_SCANCODE_UNKNOWN,
         {SDL_SCANCODE_F1},
         {}},
        {"letters",
         "the window: the pad's letter picker, to type a name",
         SDL_SCANCODE_UNKNOWN,
         {},
         {SDL_CONTROLLER_BUTTON_LEFTSHOULDER}},
    };
    // Catches a missing or an extra row, but not two rows swapped; the order has to be kept by
    // hand.
    static_assert(std::size(kRules) == kBoundActionCount, "a rule for every action");
    return kRules[static_cast<size_t>(action)];
}

BoundAction ActionAt(size_t index) {
    return static_cast<BoundAction>(index);
}

// The carriage return is cut at the end only: ParseBindings splits at '\n', so a line of a file
// with CR LF endings still carries one there.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The match is exact, capitals included: "left" is found, "Left" gives kNone, which TakeLine
// reports as an unknown action.
BoundAction ActionNamed(const std::string& name) {
    for (size_t i = 0; i < kBoundActionCount; ++i) {
        if (name == Rule(ActionAt(i)).name) return ActionAt(i);
    }
    return BoundAction::kNone;
}

// One name of a line into the keys or the buttons; false when SDL knows no such name (or the
// ...
bool TakeName(const std::string& name, std::vector<SDL_Scancode>* keys,
              std::vector<SDL_GameControllerButton>* buttons) {
    if (name.compare(0, kPadPrefixLength, kPadPrefix) == 0) {
        const SDL_GameControllerButton button =
            SDL_GameControllerGetButtonFromString(name.c_str() + kPadPrefixLength);
        if (button == SDL_CONTROLLER_BUTTON_INVALID) return false;
        buttons->push_back(button);
        return true;
    }
    const SDL_Scancode key = SDL_GetScancodeFromName(name.c_str());
    if (key == SDL_SCANCODE_UNKNOWN) return false;
    keys->push_back(key);
    return true;
}

// One line "action = names"; empty when it was taken (or was a comment), else the problem.
std::string TakeLine(const std::string& line, InputBindings* bindings) {
    // Every check that can refuse the line comes before the first write to `bindings`, so a
    // refused line leaves the action as it was, even when some of its names were good.
    if (line.size() > kMaxLineBytes) return "the line is too long";
    if (line.find('\0') != std::string::npos) return "the line holds a NUL byte";
    const std::string text = Trimmed(line);
    if (text.empty() || text[0] == '#') return {};
    const size_t equals = text.find('=');
    if (equals == std::string::npos) return "no '=' after the action's name";
    const std::string action_name = Trimmed(text.substr(0, equals));
    const BoundAction action = ActionNamed(action_name);
    if (action == BoundAction::kNone) return "unknown action '" + action_name + "'";
    std::vector<SDL_Scancode> keys;
    std::vector<SDL_GameControllerButton> buttons;
    std::string rest = text.substr(equals + 1);
    // Walks the names between commas. For " A, Pad b" the first comma is at 2, giving "A"; the
    // next search finds none, so `comma` becomes the size, 9, giving "Pad b", and `start` becomes
    // 10, which ends the loop. Empty pieces, as in "A,,B" or after a last comma, are skipped.
    for (size_t start = 0; start <= rest.size();) {
        size_t comma = rest.find(',', start);
        if (comma == std::string::npos) comma = rest.size();
        const std::string name = Trimmed(rest.substr(start, comma - start));
        start = comma + 1;
        if (name.empty()) continue;
        if (!TakeName(name, &keys, &buttons)) return "unknown key or button '" + name + "'";
    }
    if (keys.size() + buttons.size() > kMaxNamesPerAction) return "too many keys for one action";
    // A line of keys alone keeps the action's pad buttons, and one of buttons its keys.
    const size_t index = static_cast<size_t>(action);
    // With both kinds named, both lists are replaced. With neither, as in "left =", both
    // conditions hold as well and both lists become empty, which is how an action is unbound.
    if (!keys.empty() || buttons.empty()) bindings->keys[index] = keys;
    if (!buttons.empty() || keys.empty()) bindings->buttons[index] = buttons;
    return {};
}

// Keys come first and buttons after them, whatever order the player wrote: "Pad a, A" comes back
// as "A, Pad a". The names SDL returns are appended as C strings, so the lists must hold only
// buttons SDL has a name for; TakeName lets no others in.
std::string NamesOf(const InputBindings& bindings, size_t index) {
    std::string names;
    for (SDL_Scancode key : bindings.keys[index]) {
        names += (names.empty() ? "" : ", ") + std::string(SDL_GetScancodeName(key));
    }
    for (SDL_GameControllerButton button : bindings.buttons[index]) {
        names += (names.empty() ? "" : ", ") + std::string(kPadPrefix) +
                 SDL_GameControllerGetStringForButton(button);
    }
    return names;
}

}  // namespace

std::string BoundNames(const InputBindings& bindings, BoundAction action) {
    return NamesOf(bindings, static_cast<size_t>(action));
}

const char* BoundActionName(BoundAction action) {
    return Rule(action).name;
}

const char* BoundActionHelp(BoundAction action) {
    return Rule(action).help;
}

// KeyboardTranslator::KeyDown calls this only after ruling out kNone, as Rule requires.
SDL_Scancode BoundActionKey(BoundAction action) {
    return Rule(action).pc_key;
}

// Copies the lists out of the table, so the caller can change its bindings without touching the
// defaults. LoadBindings starts from this copy and lays the file's lines over it.
InputBindings DefaultBindings() {
    InputBindings bindings;
    for (size_t i = 0; i < kBoundActionCount; ++i) {
        bindings.keys[i] = Rule(ActionAt(i)).keys;
        bindings.buttons[i] = Rule(ActionAt(i)).buttons;
    }
    return bindings;
}

// Nothing stops a key from being bound to two actions; the one earlier in BoundAction wins. After
// "rotate = Left" the Left key still moves left as long as "left" names it too, since kLeft is
// looked at before kRotate.
BoundAction KeyAction(const InputBindings& bindings, SDL_Scancode key) {
    for (size_t i = 0; i < kBoundActionCount; ++i) {
        for (SDL_Scancode bound : bindings.keys[i]) {
            if (bound == key) return ActionAt(i);
        }
    }
    return BoundAction::kNone;
}

// Follows the same order as KeyAction, over the buttons. A button that no action names, such as
// the right shoulder with the defaults, gives kNone.
BoundAction ButtonAction(const InputBindings& bindings, SDL_GameControllerButton button) {
    for (size_t i = 0; i < kBoundActionCount; ++i) {
        for (SDL_GameControllerButton bound : bindings.buttons[i]) {
            if (bound == button) return ActionAt(i);
        }
    }
    return BoundAction::kNone;
}

// Lines are applied one after the other, so a later line for the same action overrides an earlier
// one, and a bad line does not stop those after it.
void ParseBindings(const std::string& text, InputBindings* bindings,
                   std::vector<std::string>* problems) {
    size_t number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ++number;
        const std::string problem = TakeLine(text.substr(start, end - start), bindings);
        if (!problem.empty()) {
            problems->push_back("line " + std::to_string(number) + ": " + problem +
                                "; its default is kept");
        }
        start = end + 1;
    }
}

// The heading and help lines start with '#', so TakeLine skips them when the text is read back.
std::string FormatBindings(const InputBindings& bindings) {
    std::string text =
        "# kwadox2 key and button bindings: ACTION = KEY, KEY, Pad BUTTON...\n"
        "# Keys by SDL's names (Left, A, F12, Keypad 4), pad buttons as Pad a, Pad b, Pad x,\n"
        "# Pad y, Pad back, Pad start, Pad leftshoulder, Pad rightshoulder, Pad dpup...\n"
        "# A key bound to a game action presses that action's key instead of its own.\n";
    for (size_t i = 0; i < kBoundActionCount; ++i) {
        const ActionRule& rule = Rule(ActionAt(i));
        text += "\n# " + std::string(rule.help) + "\n";
        text += std::string(rule.name) + " = " + NamesOf(bindings, i) + "\n";
    }
    return text;
}

// Hands back usable bindings in every case; whatever went wrong is told only through `problems`.
InputBindings LoadBindings(const std::string& path, std::vector<std::string>* problems) {
    InputBindings bindings = DefaultBindings();
    if (path.empty()) return bindings;
    std::vector<uint8_t> bytes;
    int error = 0;
    if (!ReadWholeFile(AT_FDCWD, path, kMaxFileBytes, &bytes, &error)) {
        // A missing file is the normal state before anything was saved, so it adds no problem.
        if (error == ENOENT) return bindings;
        const std::string reason = error == 0       ? "not a regular file"
                                   : error == EFBIG ? "larger than any bindings file"
                                                    : std::strerror(error);
        problems->push_back(reason + "; the default bindings are used");
        return bindings;
    }
    // The string is built from the byte range and not from a C string, so a NUL byte stays in the
    // text and TakeLine can refuse the line that holds it.
    ParseBindings(std::string(bytes.begin(), bytes.end()), &bindings, problems);
    return bindings;
}

bool SaveBindings(const std::string& path, const InputBindings& bindings, std::string* error) {
    return ReplaceSettingsFile(path, FormatBindings(bindings), error);
}
