// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/keyboard_input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Feeds hand-made SDL events to a KeyboardTranslator and checks what it passes on. Down, Up and
// Text build an event and give it to Handle; the two callbacks append to g_sent or count in
// g_release_all_calls, and the tests compare that log, in order, with the expected one. A press is
// held back until its text, a later key event, a loss of focus or Flush sends it, so a test that
// looks for a press with nothing after it must flush first.
struct Sent {
    uint8_t code;
    bool extended;
    bool pressed;
    uint8_t character;
    bool operator==(const Sent&) const = default;
};

// The callbacks get no context argument, so what they record has to live in globals shared by the
// tests.
std::vector<Sent> g_sent;
int g_release_all_calls = 0;

void RecordKey(uint8_t code, bool extended, bool pressed, uint8_t character) {
    g_sent.push_back({code, extended, pressed, character});
}

void RecordReleaseAll() {
    ++g_release_all_calls;
}

// A nonzero `repeat` marks a press that the host made because the key is held down. The state
// field follows the type, so the two never contradict each other.
SDL_Event KeyEvent(Uint32 type, SDL_Scancode scancode, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event event = {};
    event.type = type;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    event.key.repeat = repeat;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

SDL_Event TextEvent(const char* text) {
    SDL_Event event = {};
    event.type = SDL_TEXTINPUT;
    // At most size - 1 bytes are copied into a zeroed event, so the text stays terminated even
    // when it is cut.
    std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
    return event;
}

SDL_Event FocusLost() {
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return event;
}

class KeyboardTranslatorTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so keyboard_ starts without held keys by
    // itself. The globals outlive the fixture and must be cleared here.
    void SetUp() override {
        g_sent.clear();
        g_release_all_calls = 0;
    }
    BoundAction Down(SDL_Scancode s, Uint16 mod = KMOD_NONE) {
        return keyboard_.Handle(KeyEvent(SDL_KEYDOWN, s, mod));
    }
    BoundAction Up(SDL_Scancode s, Uint16 mod = KMOD_NONE) {
        return keyboard_.Handle(KeyEvent(SDL_KEYUP, s, mod));
    }
    void Text(const char* text) { keyboard_.Handle(TextEvent(text)); }

    KeyboardTranslator keyboard_{{RecordKey, RecordReleaseAll}};
};

TEST_F(KeyboardTranslatorTest, MakeCarriesTheTextOfItsPress) {
    Down(SDL_SCANCODE_R);
    EXPECT_TRUE(g_sent.empty());  // waits for the text that follows the key
    Text("ř");
    Up(SDL_SCANCODE_R);
    // The text "ř" arrives as its code page byte A9h. A break keeps the make code 13h, is told
    // apart by `pressed` alone, and carries character 0.
    EXPECT_EQ(g_sent, (std::vector<Sent>{{0x13, false, true, 0xA9}, {0x13, false, false, 0}}));
}

TEST_F(KeyboardTranslatorTest, KeyWithoutTextGoesOutWhenTheQueueRunsDry) {
    Down(SDL_SCANCODE_UP);
    keyboard_.Flush();
    EXPECT_EQ(g_sent, (std::vector<Sent>{{0x48, true, true, 0}}));
    // The second flush must find nothing waiting, or one press would give two makes.
    keyboard_.Flush();
    EXPECT_EQ(g_sent.size(), 1u);
}

TEST_F(KeyboardTranslatorTest, TextBelongsToTheLatestPress) {
    Down(SDL_SCANCODE_LSHIFT);
    // Shift is still waiting here. The press of A sends it with character 0, so the "A" that
    // follows joins 1Eh and not 2Ah.
    Down(SDL_SCANCODE_A);
    Text("A");
    Down(SDL_SCANCODE_B);
    Text("b");
    EXPECT_EQ(g_sent,
              (std::vector<Sent>{
                  {0x2A, false, true, 0}, {0x1E, false, true, 'A'}, {0x30, false, true, 'b'}}));
}

TEST_F(KeyboardTranslatorTest, TextWithoutAPressAndUnmappableTextAreDropped) {
    Text("x");
    EXPECT_TRUE(g_sent.empty());
    Down(SDL_SCANCODE_E);
    // Text without a code page character still settles the press: the make goes out with character
    // 0, with no flush needed. The "e" then finds no press to join.
    Text("€");
    Text("e");  // a second text for the same press is not another key
    EXPECT_EQ(g_sent, (std::vector<Sent>{{0x12, false, true, 0}}));
}

TEST_F(KeyboardTranslatorTest, HostRepeatsAreDropped) {
    Down(SDL_SCANCODE_LEFT);
    keyboard_.Handle(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT, KMOD_NONE, 1));
    keyboard_.Handle(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT, KMOD_NONE, 1));
    Down(SDL_SCANCODE_LEFT);  // a second press without a release is not a new make
    Up(SDL_SCANCODE_LEFT);
    EXPECT_EQ(g_sent, (std::vector<Sent>{{0x4B, true, true, 0}, {0x4B, true, false, 0}}));
}

TEST_F(KeyboardTranslatorTest, RepeatedTextIsDroppedWithItsRepeat) {
    Down(SDL_SCANCODE_A);
    Text("a");
    keyboard_.Handle(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE, 1));
    // The dropped repeat leaves no press waiting, so its text has nothing to join.
    Text("a");
    EXPECT_EQ(g_sent, (std::vector<Sent>{{0x1E, false, true, 'a'}}));
}

// F11 does have a make code (57h), so it is the translator that must hold it back. Only the first
// press toggles; if repeats did too, holding the key would flip the window back and forth.
TEST_F(KeyboardTranslatorTest, F11TogglesFullScreenAndNeverReachesTheMachine) {
    EXPECT_EQ(Down(SDL_SCANCODE_F11), BoundAction::kFullScreen);
    EXPECT_EQ(keyboard_.Handle(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F11, KMOD_NONE, 1)),
              BoundAction::kNone);
    EXPECT_EQ(Up(SDL_SCANCODE_F11), BoundAction::kNone);
    keyboard_.Flush();
    EXPECT_TRUE(g_sent.empty());
}

TEST_F(KeyboardTranslatorTest, AltEnterTogglesFullScreenAndKeepsEnterFromTheMachine) {
    for (SDL_Scancode enter : {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}) {
        g_sent.clear();
        EXPECT_EQ(Down(SDL_SCANCODE_LALT), BoundAction::kNone);
        EXPECT_EQ(Down(enter, KMOD_LALT), BoundAction::kFullScreen);
        EXPECT_EQ(Up(enter, KMOD_LALT), BoundAction::kNone);
        EXPECT_EQ(Up(SDL_SCANCODE_LALT), BoundAction::kNone);
        // Alt went down before anyone could know that Enter would follow, so its make and break
        // both go through. Only Enter is withheld.
        EXPECT_EQ(g_sent, (std::vector<Sent>{{0x38, false, true, 0}, {0x38, false, false, 0}}));
    }
    // Enter released after Alt is still the window's.
    g_sent.clear();
    Down(SDL_SCANCODE_RALT);
    EXPECT_EQ(Down(SDL_SCANCODE_RETURN, KMOD_RALT), BoundAction::kFullScreen);
    Up(SDL_SCANCODE_RALT);
    // This release no longer carries the Alt modifier, so it must be judged by how its press was
    // taken. Otherwise the machine would get a break of 1Ch without a make.
    EXPECT_EQ(Up(SDL_SCANCODE_RETURN), BoundAction::kNone);
    EXPECT_EQ(g_sent, (std::vector<Sent>{{0x38, true, true, 0}, {0x38, true, false, 0}}));
}

TEST_F(KeyboardTranslatorTest, PlainEnterReachesTheMachine) {
    EXPECT_EQ(Down(SDL_SCANCODE_RETURN), BoundAction::kNone);
    Up(SDL_SCANCODE_RETURN);
    EXPECT_EQ(g_sent, (std::vector<Sent>{{0x1C, false, true, 0}, {0x1C, false, false, 0}}));
}

TEST_F(KeyboardTranslatorTest, LosingFocusReleasesEverything) {
    Down(SDL_SCANCODE_LCTRL);
    Down(SDL_SCANCODE_DOWN);
    // The Down key is still waiting for text at this point; its make goes out all the same. The
    // releases go through the release-all callback, so g_sent gains no breaks.
    keyboard_.Handle(FocusLost());
    EXPECT_EQ(g_release_all_calls, 1);
    EXPECT_EQ(g_sent, (std::vector<Sent>{{0x1D, false, true, 0}, {0x50, true, true, 0}}));
    // The releases the window system sends afterwards are not breaks of held keys.
    Up(SDL_SCANCODE_LCTRL);
    Up(SDL_SCANCODE_DOWN);
    EXPECT_EQ(g_sent.size(), 2u);
    // A key pressed again after focus returns is a new make.
    Down(SDL_SCANCODE_DOWN);
    keyboard_.Flush();
    EXPECT_EQ(g_sent.back(), (Sent{0x50, true, true, 0}));
}

TEST_F(KeyboardTranslatorTest, ReleaseWithoutPressAndUnknownKeysAreIgnored) {
    Up(SDL_SCANCODE_Q);
    Down(SDL_SCANCODE_MUTE);
    Up(SDL_SCANCODE_MUTE);
    // A scancode past SDL's range must be refused before it is used as an index into a table of
    // SDL_NUM_SCANCODES entries.
    keyboard_.Handle(KeyEvent(SDL_KEYDOWN, static_cast<SDL_Scancode>(SDL_NUM_SCANCODES + 5)));
    keyboard_.Flush();
    EXPECT_TRUE(g_sent.empty());
}

}  // namespace
