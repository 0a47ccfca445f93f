// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/code_page.h"

#include <gtest/gtest.h>

namespace {

// Checks the way between UTF-8 and the one-byte code page in both directions. CodePageCharacter
// turns the first character of a text into its byte, with 0 for whatever has none; TerminalText
// turns bytes into output for a terminal. EnvironmentTakesUtf8 reads from the locale variables
// whether a terminal takes UTF-8, the choice that TerminalText gets as its last argument.
struct Case {
    const char* text;
    uint8_t code;
};

constexpr Case kCzechLetters[] = {
    {"á", 0xA0}, {"č", 0x87}, {"ď", 0x83}, {"é", 0x82}, {"ě", 0x88}, {"í", 0xA1},
    {"ň", 0xA4}, {"ó", 0xA2}, {"ř", 0xA9}, {"š", 0xA8}, {"ť", 0x9F}, {"ú", 0xA3},
    {"ů", 0x96}, {"ý", 0x98}, {"ž", 0x91}, {"Á", 0x8F}, {"Č", 0x80}, {"Ď", 0x85},
    {"É", 0x90}, {"Ě", 0x89}, {"Í", 0x8B}, {"Ň", 0xA5}, {"Ó", 0x95}, {"Ř", 0x9E},
    {"Š", 0x9B}, {"Ť", 0x86}, {"Ú", 0x97}, {"Ů", 0xA6}, {"Ý", 0x9D}, {"Ž", 0x92},
};

TEST(CodePage, CzechLettersTakeTheirKamenickyCodes) {
    for (const Case& c : kCzechLetters) EXPECT_EQ(CodePageCharacter(c.text), c.code) << c.text;
}

TEST(CodePage, OtherLettersOfTheCodePage) {
    EXPECT_EQ(CodePageCharacter("ü"), 0x81);
    EXPECT_EQ(CodePageCharacter("ä"), 0x84);
    EXPECT_EQ(CodePageCharacter("ô"), 0x93);
    EXPECT_EQ(CodePageCharacter("ľ"), 0x8C);
    EXPECT_EQ(CodePageCharacter("Ŕ"), 0xAB);
}

TEST(CodePage, PrintableAsciiIsKept) {
    // Stops before 7Fh, which is a control character and is expected to be dropped below.
    for (uint8_t c = 0x20; c < 0x7F; ++c) {
        const char text[2] = {static_cast<char>(c), 0};
        EXPECT_EQ(CodePageCharacter(text), c);
    }
}

TEST(CodePage, CharactersOutsideTheCodePageAreDropped) {
    const char* const dropped[] = {"", "\t", "\x7F", "€", "ß", "\xC2\xA0", "日", "\xF0\x9F\x98\x80",
                                   "ø"};
    for (const char* text : dropped) EXPECT_EQ(CodePageCharacter(text), 0) << text;
}

TEST(CodePage, MalformedUtf8IsDropped) {
    // An overlong form must be refused although its bits give a printable character: C0h A1h would
    // decode to 21h, the code of '!'.
    const char* const malformed[] = {
        "\x80",              // a continuation byte alone
        "\xC5",              // truncated two-byte sequence
        "\xC5\x61",          // lead byte followed by ASCII ('a')
        "\xE2\x82",          // truncated three-byte sequence
        "\xC0\xA1",          // overlong '!'
        "\xE0\x80\xA1",      // overlong '!'
        "\xED\xA0\x80",      // a surrogate
        "\xF5\x80\x80\x80",  // beyond U+10FFFF
        "\xFF",
    };
    for (const char* text : malformed) EXPECT_EQ(CodePageCharacter(text), 0);
}

TEST(CodePage, OnlyTheFirstCharacterCounts) {
    EXPECT_EQ(CodePageCharacter("řa"), 0xA9);
    EXPECT_EQ(CodePageCharacter("a\xC5\x99"), 'a');
    // A first character without a code gives 0; the search does not go on to the 'a'.
    EXPECT_EQ(CodePageCharacter("€a"), 0);
}

TEST(TerminalLocale, TheFirstOfTheLocaleVariablesThatIsSetDecides) {
    struct LocaleCase {
        std::vector<std::pair<std::string, std::string>> environment;
        bool utf8;
    };
    // LC_ALL goes before LC_CTYPE, and that before LANG. An empty variable passes the choice on to
    // the next name, but not to a second entry of the same name. The character set must match as a
    // whole, in either spelling, though a modifier such as @euro may follow it.
    const std::vector<LocaleCase> cases = {
        {{}, false},
        {{{"LANG", "en_US.UTF-8"}}, true},
        {{{"LANG", "cs_CZ.utf8"}}, true},
        {{{"LANG", "C"}}, false},
        {{{"LANG", "cs_CZ.ISO-8859-2"}}, false},
        {{{"LC_CTYPE", "cs_CZ.UTF-8@euro"}, {"LANG", "C"}}, true},
        {{{"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}}, false},
        {{{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "C.UTF-8"}}, true},
        {{{"LC_ALL", "POSIX"}, {"LC_CTYPE", "en_GB.UTF-8"}}, false},
        {{{"LANG", "xx.UTF-8-but-longer"}}, false},
        {{{"LANG", ""}, {"LANG", "C.UTF-8"}}, false},  // the first LANG counts, and it is empty
    };
    for (const LocaleCase& c : cases) {
        EXPECT_EQ(EnvironmentTakesUtf8(c.environment), c.utf8)
            << (c.environment.empty() ? "" : c.environment[0].second);
    }
}

TEST(TerminalText, ControlsBecomeQuestionMarksAndLettersFollowTheTerminal) {
    const std::string bytes = "a\tb\x1B[2J\x07\x7F\n\r\x80\xA9\xAC\xFF";
    // Replacing the escape byte leaves "[2J" as plain letters, so the terminal is not cleared.
    // Line feed and carriage return pass, a tab does not. 80h and A9h become Č and ř, while ACh
    // and FFh turn into question marks even here.
    EXPECT_EQ(TerminalText(bytes.data(), bytes.size(), true), "a?b?[2J??\n\r\xC4\x8C\xC5\x99??");
    // Without UTF-8 all four bytes from 80h up become question marks, one for each byte.
    EXPECT_EQ(TerminalText(bytes.data(), bytes.size(), false), "a?b?[2J??\n\r????");
}

}  // namespace
