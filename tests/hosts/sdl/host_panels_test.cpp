// SPDX-License-Identifier: GPL-2.0-or-later
// The window host's panels, its letter picker and its bindings screen: what the panel does to
// the picture, the keys the picker presses, and the bindings the screen leaves.
#include "hosts/sdl/host_panels.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hosts/sdl/bindings_screen.h"
#include "hosts/sdl/letter_picker.h"

namespace {

// Tests three parts of the window host without opening a window: DrawHostPanel by the picture it
// leaves, LetterPicker by the key events it sends, and BindingsScreen by its bindings afterwards.
// GreyPicture supplies the picture, and RecordKey collects the picker's output in g_keys as short
// text. The picker and the screen keep their state between presses, so their button and event
// lists are running sequences: what an item does depends on those before it, and inserting one
// shifts the meaning of the rest.
std::unique_ptr<IndexedImage> GreyPicture() {
    auto image = std::make_unique<IndexedImage>();
    image->width = kGraphicsScreenWidth;
    image->height = kGraphicsScreenHeight;
    for (int i = 0; i < kGraphicsScreenWidth * kGraphicsScreenHeight; ++i) {
        // Neighbouring pixels differ, so that doubling can be told from a plain copy: 5 6 becomes
        // 5 5 6 6.
        image->pixels[i] = static_cast<uint8_t>(i % 2 == 0 ? 5 : 6);
    }
    for (int i = 0; i < 256; ++i) {
        for (int channel = 0; channel < 3; ++channel) image->colours[i][channel] = 100;
    }
    // One channel stands out, so that dimming is checked on two values: 100 becomes 40 and 200
    // becomes 80, two fifths of each.
    image->colours[6][0] = 200;
    return image;
}

TEST(HostPanels, APanelDoublesThePictureTakesUnusedColoursAndDimsWhenAsked) {
    for (bool dim : {false, true}) {
        // DrawHostPanel changes the image in place, size and colours included, so both rounds need
        // a fresh one.
        auto image = GreyPicture();
        HostPanel panel;
        panel.lines = {"Hello"};
        panel.dim_picture = dim;
        DrawHostPanel(panel, image.get());
        ASSERT_EQ(image->width, kTextScreenWidth);
        ASSERT_EQ(image->height, kTextScreenHeight);
        // The top-left corner is the picture, doubled: 5 5 6 6 on both rows.
        EXPECT_EQ(image->pixels[0], 5);
        EXPECT_EQ(image->pixels[1], 5);
        EXPECT_EQ(image->pixels[2], 6);
        EXPECT_EQ(image->pixels[kTextScreenWidth + 3], 6);
        EXPECT_EQ(image->colours[5][0], dim ? 40 : 100);
        EXPECT_EQ(image->colours[6][0], dim ? 80 : 200);
        // The box's middle is neither of the picture's colours.
        const uint8_t middle = image->pixels[200 * kTextScreenWidth + 320];
        EXPECT_NE(middle, 5);
        EXPECT_NE(middle, 6);
    }
}

std::vector<std::string> g_keys;

// A press of 1E with the character A is written "+1EA", its release "-1E ", where the space stands
// for no character.
void RecordKey(uint8_t code, bool, bool pressed, uint8_t character) {
    char text[16];
    std::snprintf(text, sizeof text, "%s%02X%c", pressed ? "+" : "-", code,
                  character != 0 ? static_cast<char>(character) : ' ');
    g_keys.emplace_back(text);
}

void NoReleaseAll() {}

TEST(LetterPicker, TheDpadChoosesATypesBDeletesYSwitchesCaseAndStartCloses) {
    g_keys.clear();
    LetterPicker picker({RecordKey, NoReleaseAll});
    picker.Open();
    // Right goes from A to B. Y switches to small letters and Down moves one row of ten on, from b
    // to l. Up twice passes b and leaves the grid at the top, coming back in the digits' row,
    // where the same column holds 2. B then sends 0E, the key that deletes.
    for (SDL_GameControllerButton button :
         {SDL_CONTROLLER_BUTTON_A,                                    // A
          SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_A,  // B
          SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
          SDL_CONTROLLER_BUTTON_A,  // l
          SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_UP,
          SDL_CONTROLLER_BUTTON_A,  // 2 (wraps round)
          SDL_CONTROLLER_BUTTON_B}) {
        picker.Press(button);
    }
    EXPECT_EQ(g_keys, (std::vector<std::string>{"+1EA", "-1E ", "+30B", "-30 ", "+26l", "-26 ",
                                                "+032", "-03 ", "+0E ", "-0E "}));
    EXPECT_TRUE(picker.open());
    const HostPanel panel = picker.Panel();
    EXPECT_EQ(panel.highlight_line, 3);
    // The highlight starts at the space before the character and is three columns wide, so the
    // cell reads " 2 ".
    EXPECT_EQ(panel.lines[3].substr(static_cast<size_t>(panel.highlight_column), 3), " 2 ");
    picker.Press(SDL_CONTROLLER_BUTTON_START);
    EXPECT_FALSE(picker.open());
}

SDL_Event KeyDown(SDL_Scancode scancode) {
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = scancode;
    return event;
}

SDL_Event ButtonDown(SDL_GameControllerButton button) {
    SDL_Event event = {};
    event.type = SDL_CONTROLLERBUTTONDOWN;
    event.cbutton.button = static_cast<Uint8>(button);
    return event;
}

TEST(BindingsScreen, EnterThenAKeyOrAButtonBindsTheChosenActionAndEscCloses) {
    BindingsScreen screen(DefaultBindings());
    // Two Downs reach rotate, and Enter makes the screen wait, so W is taken as a binding. Up then
    // goes to right, where the pad's A starts the wait as Enter does and the shoulder button ends
    // it. The last Up and Enter wait for a key for left, and Esc only calls that off.
    for (const SDL_Event& event :
         {KeyDown(SDL_SCANCODE_DOWN), KeyDown(SDL_SCANCODE_DOWN), KeyDown(SDL_SCANCODE_RETURN),
          KeyDown(SDL_SCANCODE_W),  // rotate = W
          KeyDown(SDL_SCANCODE_UP), ButtonDown(SDL_CONTROLLER_BUTTON_A),
          ButtonDown(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER),  // right = Pad rightshoulder
          KeyDown(SDL_SCANCODE_UP), KeyDown(SDL_SCANCODE_RETURN),
          KeyDown(SDL_SCANCODE_ESCAPE)}) {  // Esc while waiting binds nothing
        // Handle returns true while the screen stays open, so the Esc that ends a wait must still
        // give true.
        EXPECT_TRUE(screen.Handle(event));
    }
    EXPECT_TRUE(screen.changed());
    const InputBindings& bindings = screen.bindings();
    EXPECT_EQ(KeyAction(bindings, SDL_SCANCODE_W), BoundAction::kRotate);
    // W took the place of rotate's default key, which now belongs to no action.
    EXPECT_EQ(KeyAction(bindings, SDL_SCANCODE_UP), BoundAction::kNone);
    // Binding a button replaces the action's buttons alone; its keys are a separate list.
    EXPECT_EQ(ButtonAction(bindings, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), BoundAction::kRight);
    EXPECT_EQ(KeyAction(bindings, SDL_SCANCODE_RIGHT), BoundAction::kRight);  // its key stays
    EXPECT_EQ(KeyAction(bindings, SDL_SCANCODE_LEFT), BoundAction::kLeft);
    // Delete puts rotate's defaults back; Esc closes.
    EXPECT_TRUE(screen.Handle(KeyDown(SDL_SCANCODE_DOWN)));
    EXPECT_TRUE(screen.Handle(KeyDown(SDL_SCANCODE_DOWN)));
    EXPECT_TRUE(screen.Handle(KeyDown(SDL_SCANCODE_DELETE)));
    // The selection was left two rows above rotate, hence the two Downs before Delete. The default
    // Up key works again.
    EXPECT_EQ(KeyAction(screen.bindings(), SDL_SCANCODE_UP), BoundAction::kRotate);
    // Nothing is waiting for a key now, so this Esc closes the screen, and Handle says so by
    // returning false.
    EXPECT_FALSE(screen.Handle(KeyDown(SDL_SCANCODE_ESCAPE)));
}

}  // namespace
