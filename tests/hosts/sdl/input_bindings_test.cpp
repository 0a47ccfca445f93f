// SPDX-License-Identifier: GPL-2.0-or-later
// The player's bindings: what a bindings file's lines give, what a hostile file leaves (the
// defaults, and a problem a line), and the keyboard and the pads pressing the bound PC keys.
#include "hosts/sdl/input_bindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/sdl/gamepad_input.h"
#include "hosts/sdl/keyboard_input.h"
#include "tests/hosts/sdl/virtual_pad.h"
#include "tests/support/test_directory.h"

namespace {

using Keys = std::vector<SDL_Scancode>;
using Buttons = std::vector<SDL_GameControllerButton>;

// Follows the player's bindings from text to pressed key. The first tests parse, format, save and
// load bindings, starting from DefaultBindings so that whatever the text leaves alone can be
// compared with its default; KeysOf and ButtonsOf pick out one action's lists. Unusable input is
// judged by the messages in `problems` as well as by the bindings left. The later tests hand
// bindings made by Bound to a KeyboardTranslator or a GamepadTranslator, whose key events
// RecordKey collects in g_sent, while actions for the window itself come back as Handle's result.
const Keys& KeysOf(const InputBindings& bindings, BoundAction action) {
    return bindings.keys[static_cast<size_t>(action)];
}
// The reference points into `bindings` and must not outlive it.
const Buttons& ButtonsOf(const InputBindings& bindings, BoundAction action) {
    return bindings.buttons[static_cast<size_t>(action)];
}

TEST(InputBindings, LinesBindKeysAndButtonsAndKeepTheOtherKind) {
    InputBindings bindings = DefaultBindings();
    std::vector<std::string> problems;
    // A CR LF ending, an empty line, spaces around a line and a key name in small letters are
    // accepted without a problem.
    ParseBindings(
        "# mine\r\n\n  left = A, Left  \ndrop = Pad rightshoulder\nboss =\n"
        "screenshot = PrintScreen, keypad 5\n",
        &bindings, &problems);
    EXPECT_TRUE(problems.empty());
    // The listed keys replace the default list and keep the order of the line.
    EXPECT_EQ(KeysOf(bindings, BoundAction::kLeft), (Keys{SDL_SCANCODE_A, SDL_SCANCODE_LEFT}));
    EXPECT_EQ(ButtonsOf(bindings, BoundAction::kLeft), Buttons{SDL_CONTROLLER_BUTTON_DPAD_LEFT});
    // The drop line names only a button, so its default key stays, just as left kept its button
    // above.
    EXPECT_EQ(KeysOf(bindings, BoundAction::kDrop), Keys{SDL_SCANCODE_DOWN});
    EXPECT_EQ(ButtonsOf(bindings, BoundAction::kDrop),
              Buttons{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER});
    // Nothing after the '=' unbinds the action altogether, keys and buttons both.
    EXPECT_TRUE(KeysOf(bindings, BoundAction::kBoss).empty());
    EXPECT_TRUE(ButtonsOf(bindings, BoundAction::kBoss).empty());
    EXPECT_EQ(KeysOf(bindings, BoundAction::kScreenshot),
              (Keys{SDL_SCANCODE_PRINTSCREEN, SDL_SCANCODE_KP_5}));
    EXPECT_EQ(KeyAction(bindings, SDL_SCANCODE_A), BoundAction::kLeft);
    EXPECT_EQ(KeyAction(bindings, SDL_SCANCODE_TAB), BoundAction::kNone);
    EXPECT_EQ(ButtonAction(bindings, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), BoundAction::kDrop);
}

TEST(InputBindings, AnUnusableLineIsReportedByItsNumberAndKeepsItsDefault) {
    const std::string long_line = "left = " + std::string(300, 'A');
    struct Case {
        // A std::string, because one case has a NUL in its middle and is built with its length,
        // 10. From a bare literal it would end at the NUL and leave "left = A", a usable line.
        std::string line;
        const char* problem;
    };
    const Case cases[] = {
        {"left = Nope", "line 2: unknown key or button 'Nope'; its default is kept"},
        {"left = Pad z", "line 2: unknown key or button 'Pad z'; its default is kept"},
        {"jump = A", "line 2: unknown action 'jump'; its default is kept"},
        {"left A", "line 2: no '=' after the action's name; its default is kept"},
        {long_line, "line 2: the line is too long; its default is kept"},
        {std::string("left = A\0B", 10), "line 2: the line holds a NUL byte; its default is kept"},
        {"left = A,A,A,A,A,A,A,A,A", "line 2: too many keys for one action; its default is kept"},
    };
    for (const Case& c : cases) {
        InputBindings bindings = DefaultBindings();
        std::vector<std::string> problems;
        // The comment line in front makes the bad line number 2, which shows that comments count
        // in the numbering.
        ParseBindings("# first\n" + c.line + "\n", &bindings, &problems);
        EXPECT_EQ(problems, std::vector<std::string>{c.problem}) << c.line;
        // Some of the bad lines also name A, a valid key. Left keeping just its default shows that
        // such a line is dropped whole, not used up to the error.
        EXPECT_EQ(KeysOf(bindings, BoundAction::kLeft), Keys{SDL_SCANCODE_LEFT}) << c.line;
    }
}

TEST(InputBindings, WhatIsWrittenReadsBackTheSame) {
    InputBindings bindings = DefaultBindings();
    std::vector<std::string> problems;
    // The emptied volume-up matters: the text is read back over the defaults, so FormatBindings
    // has to write the empty action too, or its default would return.
    ParseBindings("left = A, Keypad 4\ndrop = Pad x, Pad leftshoulder\nvolume-up =\n", &bindings,
                  &problems);
    InputBindings read = DefaultBindings();
    ParseBindings(FormatBindings(bindings), &read, &problems);
    EXPECT_TRUE(problems.empty());
    for (size_t i = 0; i < kBoundActionCount; ++i) {
        EXPECT_EQ(read.keys[i], bindings.keys[i]) << i;
        EXPECT_EQ(read.buttons[i], bindings.buttons[i]) << i;
    }
}

class BindingsFile : public TestDirectory {};

TEST_F(BindingsFile, AHostileFileGivesTheDefaultsAndAMessage) {
    std::vector<uint8_t> garbage(10 * 1024 * 1024);
    // Since 131 is odd, the bytes run through all 256 values before repeating (7, 138, 13 and so
    // on), line ends and NULs among them. The content is the same on each run.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 131 + 7);
    WriteFileBytes("garbage.conf", garbage);
    std::vector<std::string> problems;
    InputBindings bindings = LoadBindings("garbage.conf", &problems);
    // The size alone rejects the file, with one message for the whole of it and not one for each
    // of its many bad lines.
    EXPECT_EQ(problems, std::vector<std::string>{
                            "larger than any bindings file; the default bindings are used"});
    EXPECT_EQ(KeysOf(bindings, BoundAction::kLeft), Keys{SDL_SCANCODE_LEFT});

    problems.clear();
    // A file that does not exist is no problem: the defaults come back and no message is added.
    bindings = LoadBindings("missing.conf", &problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(KeysOf(bindings, BoundAction::kQuit), Keys{SDL_SCANCODE_ESCAPE});
}

TEST_F(BindingsFile, SavedIntoANewFolderAndLoadedBack) {
    InputBindings bindings = DefaultBindings();
    std::vector<std::string> problems;
    ParseBindings("rotate = W\n", &bindings, &problems);
    std::string error;
    // The test makes neither of the two folders, so SaveBindings has to create them.
    ASSERT_TRUE(SaveBindings("config/kwadox2/bindings.conf", bindings, &error)) << error;
    const InputBindings read = LoadBindings("config/kwadox2/bindings.conf", &problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(KeysOf(read, BoundAction::kRotate), Keys{SDL_SCANCODE_W});
}

// --- The keyboard and the pads with the bindings --------------------------------------------

std::vector<std::string> g_sent;

// The character is written even when it is 0, so "make E0 4B/00" is a key without text and "make
// 30/62" is B with a small b.
void RecordKey(uint8_t code, bool extended, bool pressed, uint8_t character) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%s%02X/%02X", pressed ? "make " : "break ",
                  extended ? "E0 " : "", code, character);
    g_sent.emplace_back(text);
}

void NoReleaseAll() {}

InputBindings Bound(const char* text) {
    InputBindings bindings = DefaultBindings();
    std::vector<std::string> problems;
    ParseBindings(text, &bindings, &problems);
    // EXPECT and not ASSERT: a googletest ASSERT returns without a value, which a function with a
    // result cannot do.
    EXPECT_TRUE(problems.empty());
    return bindings;
}

SDL_Event Key(Uint32 type, SDL_Scancode scancode) {
    SDL_Event event = {};
    event.type = type;
    event.key.keysym.scancode = scancode;
    return event;
}

SDL_Event Text(const char* text) {
    SDL_Event event = {};
    event.type = SDL_TEXTINPUT;
    // SDL keeps the text in a fixed array inside the event; snprintf cuts to its size and ends it
    // with a NUL.
    std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
    return event;
}

TEST(BoundKeyboard, ABoundKeyPressesItsActionsKeyWithoutItsOwnText) {
    g_sent.clear();
    KeyboardTranslator keyboard({RecordKey, NoReleaseAll},
                                Bound("left = A, Left\nscreenshot = S\n"));
    // A stands for left here, so it sends left's E0 4B, and the text "a" that follows must not
    // reach the machine as a character.
    keyboard.Handle(Key(SDL_KEYDOWN, SDL_SCANCODE_A));
    keyboard.Handle(Text("a"));
    keyboard.Handle(Key(SDL_KEYUP, SDL_SCANCODE_A));
    keyboard.Handle(Key(SDL_KEYDOWN, SDL_SCANCODE_LEFT));
    keyboard.Handle(Key(SDL_KEYUP, SDL_SCANCODE_LEFT));
    // A window action is returned to the caller and sends no key; the "s" after it is dropped as
    // well.
    EXPECT_EQ(keyboard.Handle(Key(SDL_KEYDOWN, SDL_SCANCODE_S)), BoundAction::kScreenshot);
    keyboard.Handle(Text("s"));
    keyboard.Handle(Key(SDL_KEYUP, SDL_SCANCODE_S));
    keyboard.Handle(Key(SDL_KEYDOWN, SDL_SCANCODE_B));  // unbound: still types
    keyboard.Handle(Text("b"));
    EXPECT_EQ(keyboard.Handle(Key(SDL_KEYDOWN, SDL_SCANCODE_F11)), BoundAction::kFullScreen);
    // Flush comes before the comparison so that no press is still held back. B is not released in
    // this test, so the list ends with its make, and S and F11 have added nothing.
    keyboard.Flush();
    EXPECT_EQ(g_sent, (std::vector<std::string>{"make E0 4B/00", "break E0 4B/00", "make E0 4B/00",
                                                "break E0 4B/00", "make 30/62"}));
}

class BoundPad : public testing::Test {
  protected:
    void SetUp() override {
        if (!support_.ok()) GTEST_SKIP() << "no game controller support: " << SDL_GetError();
        g_sent.clear();
    }
    // A member is built before SetUp runs, so SetUp can already ask whether the support started.
    GamepadSupport support_;
};

TEST_F(BoundPad, ABoundButtonPressesItsActionsKeyAndAWindowActionIsReturned) {
    GamepadTranslator pad_keys({RecordKey, NoReleaseAll},
                               Bound("drop = Pad rightshoulder\nscreenshot = Pad leftshoulder\n"));
    VirtualPad pad;
    ASSERT_TRUE(pad.attached()) << SDL_GetError();
    // Lets the translator take in the new pad before its buttons are used.
    PumpGamepadEvents(&pad_keys);
    // B is a drop button by default, but the line for drop replaced its buttons, so only the
    // shoulder's make and break may appear.
    for (SDL_GameControllerButton button :
         {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_B /* no longer drop */}) {
        for (bool pressed : {true, false}) {
            pad.SetButton(button, pressed);
            PumpGamepadEvents(&pad_keys);
        }
    }
    EXPECT_EQ(g_sent, (std::vector<std::string>{"make E0 50/00", "break E0 50/00"}));
    pad.SetButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    SDL_Event event;
    BoundAction asked = BoundAction::kNone;
    // Polled here by hand because the action that Handle returns is what counts. One change on the
    // pad can queue several SDL events, so kNone from another of them must not overwrite the
    // action found.
    while (SDL_PollEvent(&event) != 0) {
        const BoundAction action = pad_keys.Handle(event);
        if (action != BoundAction::kNone) asked = action;
    }
    EXPECT_EQ(asked, BoundAction::kScreenshot);
}

}  // namespace
