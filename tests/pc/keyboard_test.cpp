// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard controller and the BIOS and DOS keyboard services: scan codes, prefixes,
// the typematic repeat, the key buffer and the two-part read of keys without a character.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/headless/key_names.h"
#include "pc/bios.h"
#include "pc/cpu.h"
#include "pc/host_api/host_io.h"
#include "pc/host_api/machine.h"
#include "pc/ports.h"
#include "runtime/dos_bios.h"
#include "tests/support/test_machine.h"

namespace {

std::vector<uint8_t> g_codes;
std::vector<MachineTime> g_code_times;

void RecordScanCode() {
    g_codes.push_back(PortIn(0x60));
    g_code_times.push_back(Now());
    uint8_t control = PortIn(0x61);
    PortOut(0x61, control | 0x80);
    PortOut(0x61, control);
    EndOfInterrupt();
}

int RecordForTwoSeconds() {
    SetVector(9, RecordScanCode);
    DelayMs(2000);
    return 0;
}

std::vector<uint8_t> Record(const std::vector<ScriptEvent>& events) {
    g_codes.clear();
    g_code_times.clear();
    RunTestProgram(RecordForTwoSeconds, events);
    return g_codes;
}

TEST(KeyboardController, SendsSetOneCodesWithPrefixForGreyKeys) {
    EXPECT_EQ(Record({KeyDown(10, "a"), KeyUp(40, "a")}), (std::vector<uint8_t>{0x1E, 0x9E}));
    EXPECT_EQ(Record({KeyDown(10, "Left"), KeyUp(40, "Left")}),
              (std::vector<uint8_t>{0xE0, 0x4B, 0xE0, 0xCB}));
}

TEST(KeyboardController, HostRepeatsAndUnheldReleasesAreDropped) {
    EXPECT_EQ(Record({KeyDown(10, "a"), KeyDown(50, "a"), KeyUp(100, "a"), KeyUp(150, "a")}),
              (std::vector<uint8_t>{0x1E, 0x9E}));
}

TEST(KeyboardController, HeldKeyRepeatsAtTheTypematicRate) {
    std::vector<uint8_t> codes = Record({KeyDown(100, "a"), KeyUp(1100, "a")});
    // Make at 100 ms, repeats from 600 ms every 1/10.9 s: 600, 692, 783, 875, 967, 1059.
    std::vector<uint8_t> expected(7, 0x1E);
    expected.push_back(0x9E);
    EXPECT_EQ(codes, expected);
    ASSERT_EQ(g_code_times.size(), expected.size());
    EXPECT_NEAR(static_cast<double>(g_code_times[1] - g_code_times[0]),
                static_cast<double>(MillisecondsToMachineTime(500)), 2.0);
    MachineTime period = g_code_times[2] - g_code_times[1];
    EXPECT_NEAR(static_cast<double>(kPitClock) / static_cast<double>(period), 10.9, 0.01);
}

TEST(KeyboardController, OnlyTheLastPressedKeyRepeatsUntilItIsReleased) {
    std::vector<uint8_t> codes =
        Record({KeyDown(100, "a"), KeyDown(300, "s"), KeyUp(400, "s"), KeyUp(1500, "a")});
    // 's' replaces 'a' as the repeating key; its release ends the repeat although 'a' is held.
    EXPECT_EQ(codes, (std::vector<uint8_t>{0x1E, 0x1F, 0x9F, 0x9E}));
}

TEST(KeyboardController, ReleaseAllKeysBreaksEveryHeldKey) {
    std::vector<uint8_t> codes =
        Record({KeyDown(100, "Ctrl"), KeyDown(110, "Up"), At(200, [] { ReleaseAllKeys(); })});
    EXPECT_EQ(codes, (std::vector<uint8_t>{0x1D, 0xE0, 0x48, 0x9D, 0xE0, 0xC8}));
}

TEST(KeyboardController, QuitTypesEscRegularly) {
    std::vector<uint8_t> codes = Record({At(1000, [] { PostQuit(); })});
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes[0], 0x01);
    EXPECT_EQ(codes[1], 0x81);
    EXPECT_NEAR(static_cast<double>(g_code_times[2] - g_code_times[0]),
                static_cast<double>(MillisecondsToMachineTime(150)), 2.0);
}

// Three characters read, and after each whether another key was waiting.
int ReadThreeCharacters(std::vector<uint16_t>& keys, std::vector<bool>& waiting) {
    for (int i = 0; i < 3; ++i) {
        keys.push_back(ReadKey());
        waiting.push_back(KeyWaiting());
    }
    return 0;
}

TEST(DosKeyboard, KeyWithoutCharacterGivesZeroThenScanCode) {
    std::vector<uint16_t> keys;
    std::vector<bool> waiting;
    RunTestProgram([&] { return ReadThreeCharacters(keys, waiting); },
                   {KeyDown(100, "Up"), KeyUp(130, "Up"), KeyDown(200, "x"), KeyUp(230, "x")});
    EXPECT_EQ(keys, (std::vector<uint16_t>{0, 0x48, 'x'}));
    // Between the two halves of the arrow a key is waiting; after it, none until 'x'.
    EXPECT_EQ(waiting, (std::vector<bool>{true, false, false}));
}

// The keys in the BIOS's buffer after a second.
int ReadBiosKeys(std::vector<uint16_t>& keys) {
    DelayMs(1000);
    while (BiosKeyAvailable()) {
        keys.push_back(BiosReadKey());
    }
    return 0;
}

TEST(BiosKeyboard, BufferHoldsCharactersAndScanCodesOfMakeCodesOnly) {
    std::vector<uint16_t> bios_keys;
    RunTestProgram(
        [&] { return ReadBiosKeys(bios_keys); },
        {KeyDown(10, "Shift"), At(20, [] { PostKey(0x1E, false, true, 'A'); }),
         At(40, [] { PostKey(0x1E, false, false, 0); }), KeyUp(50, "Shift"), KeyDown(60, "F1"),
         KeyUp(70, "F1"), KeyDown(80, "Esc"), KeyUp(90, "Esc"), KeyDown(100, "Right"),
         KeyUp(110, "Right"), At(120, [] { PostKey(0x2E, false, true, 0x87); }),
         At(130, [] { PostKey(0x2E, false, false, 0); })});
    EXPECT_EQ(bios_keys, (std::vector<uint16_t>{0x1E41, 0x3B00, 0x011B, 0x4D00, 0x2E87}));
}

// Ctrl with each letter, from 'a' to 'z': the key as a script names it, with the character the
// host gives for it (`with_text`) or with none (the window host has no text while Ctrl is held).
std::vector<ScriptEvent> CtrlLetters(bool with_text) {
    std::vector<ScriptEvent> events{KeyDown(10, "Ctrl")};
    uint32_t at = 20;
    for (char letter = 'a'; letter <= 'z'; ++letter, at += 20) {
        NamedKey key{};
        LookUpKey(std::string(1, letter), &key);
        const uint8_t text = with_text ? key.character : 0;
        events.push_back(At(at, [key, text] { PostKey(key.scan_code, false, true, text); }));
        events.push_back(At(at + 10, [key] { PostKey(key.scan_code, false, false, 0); }));
    }
    events.push_back(KeyUp(at, "Ctrl"));
    return events;
}

// More keys than the buffer holds: each is read as it comes.
int ReadTwentySixKeys(std::vector<uint16_t>& keys) {
    for (int i = 0; i < 26; ++i) keys.push_back(BiosReadKey());
    return 0;
}

TEST(BiosKeyboard, CtrlWithALetterGivesItsControlCode) {
    for (const bool with_text : {false, true}) {
        std::vector<uint16_t> bios_keys;
        RunTestProgram([&] { return ReadTwentySixKeys(bios_keys); }, CtrlLetters(with_text));
        ASSERT_EQ(bios_keys.size(), 26u) << with_text;
        for (int i = 0; i < 26; ++i) {
            NamedKey key{};
            LookUpKey(std::string(1, char('a' + i)), &key);
            EXPECT_EQ(bios_keys[i], (key.scan_code << 8) | (i + 1))
                << "Ctrl+" << char('A' + i) << (with_text ? " with text" : "");
        }
    }
}

// The letter comes from the host's layout where the host gives one: the key that types 'z' on
// a German keyboard gives 1Ah. Alt with Ctrl and Ctrl with a key that is no letter give no
// control code.
TEST(BiosKeyboard, ControlCodesFollowTheHostsLetterAndNeedCtrlWithoutAlt) {
    constexpr uint8_t kYKey = 0x15, kQKey = 0x10, kEnterKey = 0x1C;
    std::vector<uint16_t> bios_keys;
    RunTestProgram(
        [&] { return ReadBiosKeys(bios_keys); },
        {KeyDown(10, "Ctrl"), At(20, [] { PostKey(kYKey, false, true, 'z'); }),
         At(30, [] { PostKey(kYKey, false, false, 0); }),
         At(40, [] { PostKey(kEnterKey, false, true, 0); }),
         At(50, [] { PostKey(kEnterKey, false, false, 0); }), KeyDown(60, "Alt"),
         At(70, [] { PostKey(kQKey, false, true, 0); }),
         At(80, [] { PostKey(kQKey, false, false, 0); }), KeyUp(90, "Alt"), KeyUp(100, "Ctrl")});
    EXPECT_EQ(bios_keys, (std::vector<uint16_t>{0x151A, 0x1C0D, 0x1000}));
}

int FillBuffer() {
    DelayMs(3000);
    int count = 0;
    while (BiosKeyAvailable()) {
        BiosReadKey();
        ++count;
    }
    return count;
}

TEST(BiosKeyboard, BufferKeepsSixteenKeys) {
    std::vector<ScriptEvent> events;
    for (uint32_t i = 0; i < 20; ++i) {
        events.push_back(KeyDown(100 + i * 100, "z"));
        events.push_back(KeyUp(150 + i * 100, "z"));
    }
    EXPECT_EQ(RunTestProgram(FillBuffer, events), 16);
}

int g_game_keys;
void GameKeyboardHandler() {
    PortIn(0x60);
    ++g_game_keys;
    EndOfInterrupt();
}

int OwnHandlerThenBios() {
    InterruptHandler bios = GetVector(9);
    SetVector(9, GameKeyboardHandler);
    DelayMs(500);
    SetVector(9, bios);
    bool anything = KeyWaiting();
    DelayMs(500);
    return anything ? 1 : (KeyWaiting() ? 2 : 3);
}

TEST(BiosKeyboard, NothingReachesTheBufferWhileTheProgramHoldsTheVector) {
    g_game_keys = 0;
    EXPECT_EQ(RunTestProgram(OwnHandlerThenBios, {KeyDown(100, "a"), KeyUp(130, "a"),
                                                  KeyDown(700, "b"), KeyUp(730, "b")}),
              2);
    EXPECT_EQ(g_game_keys, 2);
}

int ReadCtrlAltDel() {
    BiosReadKey();
    return 0;
}

TEST(BiosKeyboard, CtrlAltDelRestartsTheMachine) {
    EXPECT_EQ(RunTestProgram(ReadCtrlAltDel,
                             {KeyDown(10, "Ctrl"), KeyDown(20, "Alt"), KeyDown(30, "Del")}),
              kResetExitStatus);
}

}  // namespace
