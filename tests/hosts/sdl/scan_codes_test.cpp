// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/scan_codes.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

// Checks the table that turns SDL scancodes into set 1 make codes, from three sides. Known keys
// are compared with kCases, keys without a usable code must be refused, and a sweep over the whole
// scancode range looks for invalid or doubled codes. Set1KeyFor tells by its result whether it
// filled in the key, so the key is read only after it returned true.
struct Case {
    SDL_Scancode scancode;
    uint8_t code;
    bool extended;
};

// A sample in which the letter rows are pinned at their ends. Set 1 numbers a row from left to
// right, so Q at 10h and P at 19h frame ten keys.
constexpr Case kCases[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, false},
    {SDL_SCANCODE_1, 0x02, false},
    {SDL_SCANCODE_0, 0x0B, false},
    {SDL_SCANCODE_BACKSPACE, 0x0E, false},
    {SDL_SCANCODE_TAB, 0x0F, false},
    {SDL_SCANCODE_Q, 0x10, false},
    {SDL_SCANCODE_P, 0x19, false},
    {SDL_SCANCODE_RETURN, 0x1C, false},
    {SDL_SCANCODE_LCTRL, 0x1D, false},
    {SDL_SCANCODE_A, 0x1E, false},
    {SDL_SCANCODE_L, 0x26, false},
    {SDL_SCANCODE_GRAVE, 0x29, false},
    {SDL_SCANCODE_LSHIFT, 0x2A, false},
    {SDL_SCANCODE_Z, 0x2C, false},
    {SDL_SCANCODE_M, 0x32, false},
    {SDL_SCANCODE_SLASH, 0x35, false},
    {SDL_SCANCODE_RSHIFT, 0x36, false},
    {SDL_SCANCODE_LALT, 0x38, false},
    {SDL_SCANCODE_SPACE, 0x39, false},
    {SDL_SCANCODE_F1, 0x3B, false},
    {SDL_SCANCODE_F10, 0x44, false},
    {SDL_SCANCODE_F11, 0x57, false},
    {SDL_SCANCODE_F12, 0x58, false},
    {SDL_SCANCODE_KP_7, 0x47, false},
    {SDL_SCANCODE_KP_8, 0x48, false},
    {SDL_SCANCODE_KP_4, 0x4B, false},
    {SDL_SCANCODE_KP_6, 0x4D, false},
    {SDL_SCANCODE_KP_2, 0x50, false},
    {SDL_SCANCODE_KP_0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, 0x53, false},
    {SDL_SCANCODE_KP_MINUS, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, 0x4E, false},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, false},
    // The grey keys share their make codes with the keypad and send E0h first.
    {SDL_SCANCODE_UP, 0x48, true},
    {SDL_SCANCODE_DOWN, 0x50, true},
    {SDL_SCANCODE_LEFT, 0x4B, true},
    {SDL_SCANCODE_RIGHT, 0x4D, true},
    {SDL_SCANCODE_INSERT, 0x52, true},
    {SDL_SCANCODE_DELETE, 0x53, true},
    {SDL_SCANCODE_HOME, 0x47, true},
    {SDL_SCANCODE_END, 0x4F, true},
    {SDL_SCANCODE_PAGEUP, 0x49, true},
    {SDL_SCANCODE_PAGEDOWN, 0x51, true},
    {SDL_SCANCODE_KP_ENTER, 0x1C, true},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, true},
    {SDL_SCANCODE_RCTRL, 0x1D, true},
    {SDL_SCANCODE_RALT, 0x38, true},
};

TEST(ScanCodes, KeysGiveTheirSet1MakeCodes) {
    for (const Case& c : kCases) {
        Set1Key key = {0, false};
        // An assertion, because the comparisons below mean nothing when no key was given.
        ASSERT_TRUE(Set1KeyFor(c.scancode, &key)) << SDL_GetScancodeName(c.scancode);
        EXPECT_EQ(key.code, c.code) << SDL_GetScancodeName(c.scancode);
        EXPECT_EQ(key.extended, c.extended) << SDL_GetScancodeName(c.scancode);
    }
}

// Print Screen and Pause send sequences of several codes in set 1, which one code and an extended
// flag cannot hold.
TEST(ScanCodes, KeysThePcKeyboardLacksAreRefused) {
    for (SDL_Scancode scancode :
         {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_F13, SDL_SCANCODE_MUTE, SDL_SCANCODE_AUDIONEXT,
          SDL_SCANCODE_PRINTSCREEN, SDL_SCANCODE_PAUSE}) {
        Set1Key key;
        EXPECT_FALSE(Set1KeyFor(scancode, &key)) << SDL_GetScancodeName(scancode);
    }
}

// Every make code is below 80h (the break code sets bit 7), and no two SDL keys give one
// PC key except the two names of the key beside Enter.
TEST(ScanCodes, MakeCodesAreValidAndDistinct) {
    // Keyed by code and flag together, since the code alone is shared: 48h is keypad 8 without the
    // flag and Up with it.
    std::map<std::pair<uint8_t, bool>, SDL_Scancode> seen;
    for (int i = 0; i < SDL_NUM_SCANCODES; ++i) {
        const auto scancode = static_cast<SDL_Scancode>(i);
        Set1Key key;
        if (!Set1KeyFor(scancode, &key)) continue;
        EXPECT_GT(key.code, 0);
        EXPECT_LT(key.code, 0x80) << SDL_GetScancodeName(scancode);
        // emplace keeps the earlier entry, so on a clash it->second is the key with the lower
        // scancode. That is why Backslash is expected there and NonUsHash as the newcomer.
        const auto [it, inserted] = seen.emplace(std::make_pair(key.code, key.extended), scancode);
        if (!inserted) {
            EXPECT_EQ(it->second, SDL_SCANCODE_BACKSLASH);
            EXPECT_EQ(scancode, SDL_SCANCODE_NONUSHASH);
        }
    }
    // Without this bound a table that refused every key would pass the loop above.
    EXPECT_GE(seen.size(), 100u);
}

}  // namespace
