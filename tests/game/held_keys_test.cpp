// SPDX-License-Identifier: GPL-2.0-or-later
// The keys the program sees down: after the game's keyboard handler has had the keyboard, the
// BIOS's shift keys are the ones down at that moment, whatever was pressed or let go meanwhile.
#include "game/held_keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/keyboard_handler.h"
#include "runtime/dos_bios.h"
#include "tests/support/test_machine.h"

namespace {

constexpr uint16_t kGameStartsMs = 300;
constexpr uint16_t kGameEndsMs = 600;
constexpr uint16_t kKeyTypedMs = 800;

// The program's filter throughout; the game's handler from 300 ms to 600 ms; the key typed
// after it, as the BIOS gives it (0 for none).
uint16_t KeyAfterAGame(const std::vector<ScriptEvent>& events) {
    uint16_t typed = 0;
    const int status = RunTestProgram(
        [&typed] {
            InstallHeldKeyFilter();
            DelayMs(kGameStartsMs);
            InstallKeyboardHandler();
            DelayMs(kGameEndsMs - kGameStartsMs);
            RemoveKeyboardHandler();
            DelayMs(kKeyTypedMs - kGameEndsMs + 100);
            if (KeyWaiting()) typed = ReadKeyWithScanCode();
            RemoveHeldKeyFilter();
            return 0;
        },
        events);
    EXPECT_EQ(status, 0);
    return typed;
}

struct CtrlCase {
    const char* what;
    uint32_t downMs;  // 0: never pressed
    uint32_t upMs;    // 0: held to the end
    uint16_t key;     // what 'a' gives afterwards
};

TEST(HeldKeysTest, TheBiosHasTheShiftKeysAsTheyAreWhenTheGameGivesTheKeyboardBack) {
    constexpr uint16_t kLetterA = 0x1E61, kCtrlA = 0x1E01;
    const CtrlCase cases[] = {
        {"Ctrl pressed on the menu and let go in the game", 100, 400, kLetterA},
        {"Ctrl pressed in the game and held on the menu", 400, 0, kCtrlA},
        {"Ctrl held from the menu through the game", 100, 0, kCtrlA},
        {"Ctrl pressed and let go on the menu", 100, 200, kLetterA},
        {"no Ctrl", 0, 0, kLetterA},
    };
    for (const CtrlCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ScriptEvent> events;
        if (c.downMs != 0) events.push_back(KeyDown(c.downMs, "Ctrl"));
        if (c.upMs != 0) events.push_back(KeyUp(c.upMs, "Ctrl"));
        Press(events, kKeyTypedMs, "a");
        EXPECT_EQ(KeyAfterAGame(events), c.key);
    }
}

}  // namespace
