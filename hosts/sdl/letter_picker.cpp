// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/letter_picker.h"

#include <cctype>
#include <string>

#include "hosts/sdl/scan_codes.h"

namespace {

// Keeps a cursor on a fixed grid of characters and turns pad buttons into key presses. Press moves
// the cursor or types the character under it; typing goes through PickerCharacterKey to find the
// key and PressKey to send it. Panel draws the same grid from the same cursor and letter case, so
// the picture and the typed character agree.
constexpr int kRows = 4;
constexpr int kColumns = 10;
// '_' stands for the space, so that the player sees where it is.
constexpr char kGrid[kRows][kColumns + 1] = {"ABCDEFGHIJ", "KLMNOPQRST", "UVWXYZ.-'_",
                                             "1234567890"};
// Press turns this mark into a real space before typing; PickerCharacterKey knows no key for '_'.
constexpr char kSpaceMark = '_';

char Shown(char character, bool small) {
    return small ? static_cast<char>(std::tolower(static_cast<unsigned char>(character)))
                 : character;
}

}  // namespace

// Letters and the digits 1 to 9 are consecutive in SDL's scancodes, so an offset is enough: 'c' is
// A + 2, '3' is 1 + 2. SDL puts 0 after 9, hence its own case. On false `scancode` is left unset.
bool PickerCharacterKey(char character, SDL_Scancode* scancode) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    if (upper >= 'A' && upper <= 'Z') {
        *scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (upper - 'A'));
    } else if (character >= '1' && character <= '9') {
        *scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (character - '1'));
    } else {
        switch (character) {
            case '0':
                *scancode = SDL_SCANCODE_0;
                break;
            case '.':
                *scancode = SDL_SCANCODE_PERIOD;
                break;
            case '-':
                *scancode = SDL_SCANCODE_MINUS;
                break;
            case '\'':
                *scancode = SDL_SCANCODE_APOSTROPHE;
                break;
            case ' ':
                *scancode = SDL_SCANCODE_SPACE;
                break;
            default:
                return false;
        }
    }
    return true;
}

LetterPicker::LetterPicker(KeyboardOutput output) : output_(output) {}

// Cursor and letter case stay as they were when the picker was last closed.
void LetterPicker::Open() {
    open_ = true;
}

void LetterPicker::Press(SDL_GameControllerButton button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            Move(-1, 0);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            Move(1, 0);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            Move(0, -1);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            Move(0, 1);
            break;
        case SDL_CONTROLLER_BUTTON_A: {
            const char chosen = kGrid[row_][column_];
            Type(chosen == kSpaceMark ? ' ' : Shown(chosen, small_));
            break;
        }
        case SDL_CONTROLLER_BUTTON_B:
            PressKey(SDL_SCANCODE_BACKSPACE, 0);
            break;
        case SDL_CONTROLLER_BUTTON_Y:
            small_ = !small_;
            break;
        case SDL_CONTROLLER_BUTTON_START:
            open_ = false;
            break;
        default:
            break;
    }
}

HostPanel LetterPicker::Panel() const {
    HostPanel panel;
    panel.place = PanelPlace::kBottom;
    for (const auto& grid_row : kGrid) {
        std::string line;
        for (int column = 0; column < kColumns; ++column) {
            line += std::string(column == 0 ? " " : "  ") + Shown(grid_row[column], small_);
        }
        panel.lines.push_back(line + " ");
    }
    panel.lines.emplace_back("A type  B delete  Y aA  Start done");
    panel.highlight_line = row_;
    // Each character takes three cells, a blank on either side: column 0 is cells 0 to 2, column 9
    // cells 27 to 29. The blank added at the line's end is cell 29.
    panel.highlight_column = 3 * column_;
    panel.highlight_length = 3;
    return panel;
}

// The size is added before the remainder because C++ keeps the sign: from row 0 up, (0 - 1 + 4) %
// 4 is 3, the last row.
void LetterPicker::Move(int rows, int columns) {
    row_ = (row_ + rows + kRows) % kRows;
    column_ = (column_ + columns + kColumns) % kColumns;
}

void LetterPicker::Type(char character) {
    SDL_Scancode scancode;
    if (PickerCharacterKey(character, &scancode)) PressKey(scancode, character);
}

// Press and release go out together, so no key stays down. Small and capital letters use the same
// key without Shift; only the character differs.
void LetterPicker::PressKey(SDL_Scancode scancode, char character) {
    Set1Key key;
    if (!Set1KeyFor(scancode, &key)) return;
    output_.key(key.code, key.extended, true, static_cast<uint8_t>(character));
    output_.key(key.code, key.extended, false, 0);
}
