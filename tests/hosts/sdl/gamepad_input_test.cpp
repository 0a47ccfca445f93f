// SPDX-License-Identifier: GPL-2.0-or-later
// Gamepads as the machine's keys: which key each button and direction presses, keys held by
// two inputs at once, the left stick's thresholds, and gamepads plugged in and pulled out.
#include "hosts/sdl/gamepad_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/hosts/sdl/virtual_pad.h"

namespace {

// Plays changes on a virtual pad through a GamepadTranslator and compares the key events that come
// out, written as text, with the expected ones. RecordKey is the translator's output and appends
// to g_keys; Sent() pumps the waiting SDL events through the translator, then hands over those
// lines and empties the list. A pad change therefore shows only in the next Sent(), and the pad
// tests call it once right after plugging in, so that the first comparison starts from nothing.
// StickDirection is tested by itself with plain numbers.
std::vector<std::string> g_keys;

// A press of 4B with the extended flag becomes "make E0 4B". A nonzero character adds a suffix
// that no expected string has, so a pad key that carried text would fail the comparison.
void RecordKey(uint8_t scan_code, bool extended, bool pressed, uint8_t character) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%s%02X%s", pressed ? "make " : "break ",
                  extended ? "E0 " : "", scan_code, character != 0 ? " with character" : "");
    g_keys.emplace_back(text);
}

void NoReleaseAll() {}

class GamepadTest : public testing::Test {
  protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test's body from running, so a machine without controller
        // support reports a skip and not failures.
        if (!support_.ok()) GTEST_SKIP() << "no game controller support: " << SDL_GetError();
        g_keys.clear();
    }

    // The keys sent since the last call.
    std::vector<std::string> Sent() {
        PumpGamepadEvents(&translator_);
        std::vector<std::string> keys = g_keys;
        g_keys.clear();
        return keys;
    }

    // Built before the translator and destroyed after it; both also outlive the pads, which are
    // locals of the tests' bodies.
    GamepadSupport support_;
    GamepadTranslator translator_{{RecordKey, NoReleaseAll}};
};

using Keys = std::vector<std::string>;

TEST_F(GamepadTest, EachButtonPressesItsKey) {
    VirtualPad pad;
    ASSERT_TRUE(pad.attached()) << SDL_GetError();
    Sent();
    struct Case {
        SDL_GameControllerButton button;
        const char* make;  // the key, as RecordKey writes it
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "E0 4B"},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "E0 4D"},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, "E0 48"},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "E0 50"},
        {SDL_CONTROLLER_BUTTON_A, "1C"},
        {SDL_CONTROLLER_BUTTON_B, "E0 50"},
        {SDL_CONTROLLER_BUTTON_START, "1C"},
        {SDL_CONTROLLER_BUTTON_BACK, "01"},
        {SDL_CONTROLLER_BUTTON_Y, "0E"},
        {SDL_CONTROLLER_BUTTON_X, "0F"},
    };
    for (const Case& c : cases) {
        pad.SetButton(c.button, true);
        EXPECT_EQ(Sent(), Keys{std::string("make ") + c.make}) << c.make;
        pad.SetButton(c.button, false);
        EXPECT_EQ(Sent(), Keys{std::string("break ") + c.make}) << c.make;
    }
    // Press and release go into one Sent(), so a key sent by either would show.
    for (SDL_GameControllerButton unused :
         {SDL_CONTROLLER_BUTTON_GUIDE, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
          SDL_CONTROLLER_BUTTON_RIGHTSTICK}) {
        pad.SetButton(unused, true);
        pad.SetButton(unused, false);
        EXPECT_EQ(Sent(), Keys{});
    }
}

TEST_F(GamepadTest, AKeyHeldByTwoInputsIsReleasedWithTheLastOfThem) {
    VirtualPad pad;
    ASSERT_TRUE(pad.attached());
    Sent();
    pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    EXPECT_EQ(Sent(), Keys{"make E0 50"});
    // B and the stick pushed down both ask for E0 50, which the d-pad already holds: no second
    // make is sent.
    pad.SetButton(SDL_CONTROLLER_BUTTON_B, true);
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
    EXPECT_EQ(Sent(), Keys{});
    // Two of the three holders let go, but B still holds the key, so its break has to wait.
    pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    EXPECT_EQ(Sent(), Keys{});
    pad.SetButton(SDL_CONTROLLER_BUTTON_B, false);
    EXPECT_EQ(Sent(), Keys{"break E0 50"});
}

TEST_F(GamepadTest, TheStickMovesBetweenDirectionsAsTheArrows) {
    VirtualPad pad;
    ASSERT_TRUE(pad.attached());
    Sent();
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
    EXPECT_EQ(Sent(), Keys{"make E0 4B"});
    // One jump from full left to full right: the old arrow's break must come before the new one's
    // make, or both would be down at once.
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    EXPECT_EQ(Sent(), (Keys{"break E0 4B", "make E0 4D"}));
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 12000);  // between the thresholds: still held
    EXPECT_EQ(Sent(), Keys{});
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 5000);
    EXPECT_EQ(Sent(), Keys{"break E0 4D"});
    pad.SetAxis(SDL_CONTROLLER_AXIS_RIGHTX, 30000);  // the right stick does nothing
    pad.SetAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000);
    EXPECT_EQ(Sent(), Keys{});
}

TEST(StickDirection, TheAxisDeflectedFurtherDecidesAndAHeldDirectionLingers) {
    struct Case {
        int x, y, held, expected;
    };
    // Directions are 0 up, 1 down, 2 left, 3 right and -1 none. With nothing held, 15999 is too
    // little and 20000 enough; a held direction stays at 11000 and is gone at 9999. At 11000,15000
    // with right held, y is further out but too weak to take over, so right stays. At 12000 with
    // left held the stick points the other way, so left ends. Equal deflections go to x, as the
    // last case shows.
    const Case cases[] = {
        {0, 0, -1, -1},       {-20000, 0, -1, 2},      {20000, 0, -1, 3},     {0, -20000, -1, 0},
        {0, 20000, -1, 1},    {15999, 0, -1, -1},      {20000, 25000, -1, 1}, {25000, 20000, -1, 3},
        {12000, 0, 3, 3},     {9999, 0, 3, -1},        {12000, 0, 2, -1},     {-20000, 0, 3, 2},
        {11000, 15000, 3, 3}, {-32768, -32768, -1, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StickDirection(c.x, c.y, c.held), c.expected)
            << c.x << "," << c.y << " held " << c.held;
    }
}

TEST_F(GamepadTest, PadsPluggedInLaterWorkAndAPulledPadReleasesItsKeys) {
    VirtualPad first;
    ASSERT_TRUE(first.attached());
    Sent();
    {
        VirtualPad second;
        ASSERT_TRUE(second.attached());
        Sent();
        second.SetButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
        EXPECT_EQ(Sent(), Keys{"make E0 4B"});
        second.SetButton(SDL_CONTROLLER_BUTTON_A, true);
        EXPECT_EQ(Sent(), Keys{"make 1C"});
        // 1C is now held by both pads, so the second one's removal may release only its own E0 4B.
        first.SetButton(SDL_CONTROLLER_BUTTON_A, true);
        EXPECT_EQ(Sent(), Keys{});
        second.Detach();
        EXPECT_EQ(Sent(), Keys{"break E0 4B"});  // Enter is still held on the first pad
    }
    first.SetButton(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_EQ(Sent(), Keys{"break 1C"});
}

TEST_F(GamepadTest, AfterTheFocusIsLostHeldButtonsStartAfresh) {
    VirtualPad pad;
    ASSERT_TRUE(pad.attached());
    Sent();
    pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    EXPECT_EQ(Sent(), Keys{"make E0 4B"});
    // Forget drops the held state without sending a break. The late button release then finds
    // nothing to release, and the next press sends a new make.
    translator_.Forget();
    pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    EXPECT_EQ(Sent(), Keys{});
    pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    EXPECT_EQ(Sent(), Keys{"make E0 4B"});
}

}  // namespace
