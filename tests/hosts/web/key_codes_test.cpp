// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/web/key_codes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Checks the lookup from browser key code names to set 1 scan codes and their extended flag. One
// test compares a table of expected results, one passes names that must be refused, and the last
// builds the letter and digit names and looks for shared codes.
struct CodeCase {
    const char* code;
    uint8_t scan_code;
    // Tells apart keys that share a code: 0x48 is Numpad8 without the prefix and ArrowUp with it.
    bool extended;
};

// The keys the game and its menu read, a grey key of each kind, and the keys whose names
// differ most from what they type.
constexpr CodeCase kCases[] = {
    {"Escape", 0x01, false},        {"Digit1", 0x02, false},      {"Digit0", 0x0B, false},
    {"Backspace", 0x0E, false},     {"Tab", 0x0F, false},         {"KeyQ", 0x10, false},
    {"Enter", 0x1C, false},         {"NumpadEnter", 0x1C, true},  {"ControlLeft", 0x1D, false},
    {"ControlRight", 0x1D, true},   {"KeyA", 0x1E, false},        {"Backquote", 0x29, false},
    {"ShiftLeft", 0x2A, false},     {"KeyZ", 0x2C, false},        {"KeyM", 0x32, false},
    {"Slash", 0x35, false},         {"NumpadDivide", 0x35, true}, {"AltLeft", 0x38, false},
    {"AltRight", 0x38, true},       {"Space", 0x39, false},       {"F1", 0x3B, false},
    {"F10", 0x44, false},           {"Numpad8", 0x48, false},     {"ArrowUp", 0x48, true},
    {"ArrowLeft", 0x4B, true},      {"ArrowRight", 0x4D, true},   {"ArrowDown", 0x50, true},
    {"NumpadDecimal", 0x53, false}, {"Delete", 0x53, true},       {"IntlBackslash", 0x56, false},
    {"F11", 0x57, false},           {"F12", 0x58, false},         {"MetaLeft", 0x5B, true},
};

TEST(WebKeyCodes, KeysMapToTheirSet1Codes) {
    for (const CodeCase& c : kCases) {
        // Starts with a code that no table entry expects, so a lookup that succeeds without
        // storing one is noticed.
        Set1Key key = {0xFF, false};
        ASSERT_TRUE(Set1KeyForCode(c.code, &key)) << c.code;
        EXPECT_EQ(key.code, c.scan_code) << c.code;
        EXPECT_EQ(key.extended, c.extended) << c.code;
    }
}

TEST(WebKeyCodes, KeysWithoutASingleCodeAreRefused) {
    // The last three show that a name must match exactly, in case, length and trailing space.
    for (const char* code :
         {"", "Unidentified", "PrintScreen", "Pause", "AudioVolumeUp", "keya", "KeyA ", "Key"}) {
        Set1Key key = {0x42, true};
        EXPECT_FALSE(Set1KeyForCode(code, &key)) << code;
        // A refused name leaves the caller's code as it was.
        EXPECT_EQ(key.code, 0x42) << code;
    }
    Set1Key key;
    EXPECT_FALSE(Set1KeyForCode(nullptr, &key));
}

// Every letter and digit has a key of its own, and no two keys share a make code and prefix.
TEST(WebKeyCodes, LettersAndDigitsHaveDistinctCodes) {
    // Both loops fill this one set, so a digit that repeats a letter's code is caught too.
    std::set<int> seen;
    for (char c = 'A'; c <= 'Z'; ++c) {
        Set1Key key;
        // The temporary string lives until the call returns, which keeps the c_str() pointer
        // valid.
        ASSERT_TRUE(Set1KeyForCode((std::string("Key") + c).c_str(), &key)) << c;
        EXPECT_FALSE(key.extended);
        EXPECT_TRUE(seen.insert(key.code).second) << c;
    }
    for (char c = '0'; c <= '9'; ++c) {
        Set1Key key;
        ASSERT_TRUE(Set1KeyForCode((std::string("Digit") + c).c_str(), &key)) << c;
        EXPECT_TRUE(seen.insert(key.code).second) << c;
    }
}

}  // namespace
