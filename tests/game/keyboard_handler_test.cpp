// SPDX-License-Identifier: GPL-2.0-or-later
// The game's keyboard handler on the virtual PC: scan codes through the keyboard controller
// and interrupt 9 into the control flags.
#include "game/keyboard_handler.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "pc/host_api/host_io.h"
#include "pc/private/devices.h"
#include "runtime/dos_bios.h"
#include "tests/support/test_machine.h"

namespace {

// The flags as plain values, for comparing all ten at once.
struct Flags {
    // CurrentFlags fills these by position, so a change of order here must be made there as well.
    uint8_t quit, pause, left, right, rotate, drop, restart, modifiers, boss, sound;
    bool operator==(const Flags&) const = default;
};

// Copies the handler's global flags at the moment of the call, so a check compares one snapshot.
Flags CurrentFlags() {
    const ControlFlagSet& f = ControlFlags;
    return {f.QuitRequest, f.PauseRequest,   f.MoveLeft,      f.MoveRight,   f.RotateRequest,
            f.DropHeld,    f.RestartRequest, f.ModifierState, f.BossRequest, f.SoundToggle};
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Flags.
// The casts to int keep the uint8_t values from being printed as characters.
void PrintTo(const Flags& f, std::ostream* out) {
    *out << "quit " << int(f.quit) << " pause " << int(f.pause) << " left " << int(f.left)
         << " right " << int(f.right) << " rotate " << int(f.rotate) << " drop " << int(f.drop)
         << " restart " << int(f.restart) << " modifiers " << int(f.modifiers) << " boss "
         << int(f.boss) << " sound " << int(f.sound);
}

// Keyboard control port 61h, watched: every write is kept, reads give a fixed value.
constexpr uint8_t kPort61Value = 0x4C;
// Shared by the port callback, which appends, and the checks, which read; HandlerProgram empties
// it at the start of every run.
std::vector<uint8_t> Port61Writes;
uint8_t ReadPort61(uint16_t) {
    return kPort61Value;
}
void WritePort61(uint16_t, uint8_t value) {
    Port61Writes.push_back(value);
}

// Installs the handler, waits until the script is `done`, and removes it again;
// `*biosSawKeys`: whether the BIOS then had a key waiting.
int HandlerProgram(bool watchPort61, const bool& done, bool* biosSawKeys) {
    // The flags are global and outlive a run, so a boss or quit request left by one script would
    // otherwise show up in the next.
    ControlFlags = ControlFlagSet{};
    Port61Writes.clear();
    // Mapped before the handler goes in, so that its first acknowledgement is already recorded.
    if (watchPort61) MapPorts(0x61, 0x61, ReadPort61, WritePort61);
    InstallKeyboardHandler();
    while (!done) WaitForInterrupt();
    *biosSawKeys = KeyWaiting();
    // The BIOS has been asked by now, so the answer covers the time in which the handler had the
    // keyboard.
    RemoveKeyboardHandler();
    return 0;
}

// A script of raw key events and checks, 20 ms apart: enough for every byte to arrive and
// short enough that no key is held long enough to repeat.
class Script {
  public:
    // Make and Break only queue an event; nothing reaches the keyboard until Run. Each returns the
    // script, so calls chain in the order in which they will happen.
    Script& Make(uint8_t code, bool extended = false) { return Key(code, extended, true); }
    Script& Break(uint8_t code, bool extended = false) { return Key(code, extended, false); }
    // Press and release.
    Script& Tap(uint8_t code, bool extended = false) {
        // Takes two time slots, so a check queued after a Tap sees the flags after the release,
        // not while the key is down.
        return Make(code, extended).Break(code, extended);
    }
    Script& Expect(Flags flags, const char* what) {
        // The flags are captured by value because the check runs later, inside Run, when the
        // caller's temporary is gone.
        events_.push_back(At(Next(), [flags, what] { EXPECT_EQ(CurrentFlags(), flags) << what; }));
        return *this;
    }
    Script& Do(std::function<void()> action) {
        events_.push_back(At(Next(), std::move(action)));
        return *this;
    }
    // Port 61h's writes are kept in Port61Writes.
    Script& WatchPort61() {
        watchPort61_ = true;
        return *this;
    }
    // Runs the script; returns whether the BIOS had a key waiting after it.
    bool Run() {
        bool done = false;
        bool biosSawKeys = false;
        // Queued last and therefore latest, this ends the wait loop in HandlerProgram. `done` is a
        // local captured by reference, which holds because the program finishes before Run
        // returns.
        events_.push_back(At(Next(), [&done] { done = true; }));
        EXPECT_EQ(RunTestProgram([&] { return HandlerProgram(watchPort61_, done, &biosSawKeys); },
                                 events_),
                  0);
        return biosSawKeys;
    }

  private:
    Script& Key(uint8_t code, bool extended, bool pressed) {
        events_.push_back(At(Next(), [=] { PostKey(code, extended, pressed, 0); }));
        return *this;
    }
    // Advances first and then returns the time: Make, Expect, Break, Expect fall at 20, 40, 60 and
    // 80 ms, and the end of the script at 100 ms.
    uint32_t Next() { return time_ += 20; }

    std::vector<ScriptEvent> events_;
    uint32_t time_ = 0;
    bool watchPort61_ = false;
};

// Make codes without the E0h prefix, which the `extended` argument adds: kUp alone is the keypad's
// 8, with the prefix the separate arrow key.
constexpr uint8_t kEsc = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C, kCtrl = 0x1D,
                  kGrave = 0x29, kAlt = 0x38, kSpace = 0x39, kUp = 0x48, kLeft = 0x4B,
                  kRight = 0x4D, kDown = 0x50, kDel = 0x53;

// Value initialisation sets all ten flags to zero, the state in which HandlerProgram starts.
Flags None() {
    return {};
}

}  // namespace

TEST(KeyboardHandlerTest, EveryKeyOfTheTableSetsAndClearsItsFlag) {
    struct Case {
        uint8_t code;
        bool extended;
        Flags afterMake;
        Flags afterBreak;
    };
    Flags rotate = None(), drop = None(), left = None(), right = None(), boss = None(),
          sound = None(), quit = None(), pause = None(), ctrl = None(), alt = None();
    rotate.rotate = drop.drop = left.left = right.right = boss.boss = sound.sound = 1;
    quit.quit = pause.pause = 1;
    // The modifiers are bits, Ctrl 1 and Alt 2, so both held together read as 3.
    ctrl.modifiers = 1;
    alt.modifiers = 2;
    // Two kinds of key: rotate, drop, the moves and the modifiers end with the release, while
    // boss, sound, quit and pause stay set after it, so their two expectations are the same.
    const Case cases[] = {
        {kEnter, false, rotate, None()},   {kEnter, true, rotate, None()},  // keypad Enter
        {kUp, false, rotate, None()},      {kUp, true, rotate, None()},
        {kSpace, false, drop, None()},     {kDown, false, drop, None()},
        {kDown, true, drop, None()},       {kLeft, false, left, None()},
        {kLeft, true, left, None()},       {kRight, false, right, None()},
        {kRight, true, right, None()},     {kTab, false, boss, boss},
        {kGrave, false, sound, sound},     {kEsc, false, quit, quit},
        {kBackspace, false, pause, pause}, {kCtrl, false, ctrl, None()},
        {kCtrl, true, ctrl, None()},       {kAlt, false, alt, None()},
        {kAlt, true, alt, None()},
    };
    // A script of its own for each case starts from cleared flags, so a request that outlasts its
    // key cannot spoil the next case.
    for (const Case& c : cases) {
        Script()
            .Make(c.code, c.extended)
            .Expect(c.afterMake, "make")
            .Break(c.code, c.extended)
            .Expect(c.afterBreak, "break")
            .Run();
    }
}

// Both keys write one flag and nothing counts how many are down, so letting go of Enter clears the
// request although Up is still held.
TEST(KeyboardHandlerTest, EnterAndUpShareTheRotateRequest) {
    Flags rotate = None();
    rotate.rotate = 1;
    Script()
        .Make(kEnter)
        .Make(kUp, true)
        .Expect(rotate, "both held")
        .Break(kEnter)
        .Expect(None(), "either release clears it")
        .Break(kUp, true)
        .Run();
}

// The flag changes on the press only; each check comes after the release, which must leave it as
// it is.
TEST(KeyboardHandlerTest, BackspaceTogglesThePause) {
    Flags pause = None();
    pause.pause = 1;
    Script()
        .Tap(kBackspace)
        .Expect(pause, "first press")
        .Tap(kBackspace)
        .Expect(None(), "second press")
        .Run();
}

// With MoveRight at 1, pressing Left brings it to 0 and leaves MoveLeft at 0. Only the next Left,
// with no move pending, sets MoveLeft to 1.
TEST(KeyboardHandlerTest, OneArrowCancelsTheOthersPendingMove) {
    Flags left = None(), right = None();
    left.left = 1;
    right.right = 1;
    Script()
        .Make(kRight, true)
        .Expect(right, "Right")
        .Make(kLeft, true)
        .Expect(None(), "Left while MoveRight is set only cancels it")
        .Break(kLeft, true)
        .Break(kRight, true)
        .Make(kLeft, true)
        .Expect(left, "a second Left sets MoveLeft")
        .Make(kRight, true)
        .Expect(None(), "and Right cancels that")
        .Break(kRight, true)
        .Break(kLeft, true)
        .Run();
}

// Each press of Del decides the request anew: set when the modifiers are 3, cleared otherwise.
// Releasing Del changes nothing, as the checks follow a full Tap. Near the end the request is
// raised once more before both modifiers go up, so that Del alone has something to clear.
TEST(KeyboardHandlerTest, DelRestartsOnlyWithCtrlAndAlt) {
    Flags restart = None();
    restart.restart = 1;
    restart.modifiers = 3;
    Flags ctrl = None(), alt = None();
    ctrl.modifiers = 1;
    alt.modifiers = 2;
    Script()
        .Make(kCtrl)
        .Make(kAlt)
        .Tap(kDel, true)
        .Expect(restart, "Ctrl+Alt+Del")
        .Break(kAlt)
        .Tap(kDel, true)
        .Expect(ctrl, "Ctrl+Del clears it")
        .Make(kAlt)
        .Tap(kDel)  // the keypad point
        .Expect(restart, "Ctrl+Alt+keypad point")
        .Break(kCtrl)
        .Tap(kDel)
        .Expect(alt, "Alt+Del clears it")
        .Break(kAlt)
        .Make(kCtrl)
        .Make(kAlt)
        .Tap(kDel, true)
        .Break(kCtrl)
        .Break(kAlt)
        .Tap(kDel, true)
        .Expect(None(), "Del alone clears it")
        .Run();
}

// A key that ends the pause does nothing else on that press, so its own flag must still be zero
// while it is down. The quit request outlasts the release of Esc and is cleared by hand, since the
// later checks compare all ten flags.
TEST(KeyboardHandlerTest, EscAndTheDropKeysWhilePausedOnlyEndThePause) {
    Flags pause = None(), quit = None(), drop = None();
    pause.pause = 1;
    quit.quit = 1;
    drop.drop = 1;
    Script()
        .Tap(kBackspace)
        .Expect(pause, "paused")
        .Make(kEsc)
        .Expect(None(), "Esc while paused")
        .Break(kEsc)
        .Make(kEsc)
        .Expect(quit, "a second Esc requests the quit")
        .Break(kEsc)
        .Do([] { ControlFlags.QuitRequest = 0; })
        .Tap(kBackspace)
        .Make(kSpace)
        .Expect(None(), "Space while paused")
        .Break(kSpace)
        .Tap(kBackspace)
        .Make(kDown, true)
        .Expect(None(), "Down while paused")
        .Break(kDown, true)
        .Make(kSpace)
        .Expect(drop, "Space afterwards drops")
        .Break(kSpace)
        .Run();
}

TEST(KeyboardHandlerTest, UnknownCodesAndThePrefixAreAcknowledgedAndChangeNothing) {
    Script script;
    script.WatchPort61();
    // Counts the bytes sent, prefixes included: 88 from the first loop, 48 from the second, 40
    // from the third and 1 for the final Left make 177, hence 354 port writes.
    int bytes = 0;
    for (uint8_t code = 0x54; code <= 0x7F; ++code) {
        script.Make(code).Break(code);  // makes 54h..7Fh; breaks D4h..FFh
        bytes += 2;
    }
    for (uint8_t code = 0x02; code <= 0x1B; ++code) {
        // These two lie within the range but have flags of their own, which would break the check
        // that nothing changed.
        if (code == kBackspace || code == kTab) continue;
        script.Tap(code);  // makes 02h..1Bh and breaks 82h..9Bh
        bytes += 2;
    }
    for (uint8_t code = 0x54; code <= 0x5D; ++code) {
        script.Tap(code, true);  // E0h before each make and break
        // Four bytes a key, because the prefix is a byte of its own and needs its own
        // acknowledgement.
        bytes += 4;
    }
    script.Expect(None(), "no flag changed");
    Flags left = None();
    left.left = 1;
    script.Make(kLeft).Expect(left, "the keyboard and the interrupt line still work");
    bytes += 1;
    // `bytes` is copied here with its final value. The release of Left is queued after this check,
    // so its byte is not among those counted.
    script.Do([bytes] {
        // One pulse of bit 7 per byte: the value read with bit 7 set, then the value read.
        ASSERT_EQ(Port61Writes.size(), size_t(2 * bytes));
        for (size_t i = 0; i < Port61Writes.size(); i += 2) {
            // With the fixed read value the pair is CCh, then 4Ch.
            EXPECT_EQ(Port61Writes[i], kPort61Value | 0x80);
            EXPECT_EQ(Port61Writes[i + 1], kPort61Value);
        }
    });
    script.Break(kLeft);
    script.Run();
}

TEST(KeyboardHandlerTest, TheBiosSeesNoKeysWhileTheHandlerIsInstalled) {
    // One key without a flag and one with: neither may reach the BIOS buffer.
    EXPECT_FALSE(Script().Tap(0x1E).Tap(kEnter).Run());  // 'a' and Enter
}

TEST(KeyboardHandlerTest, RemovingTheHandlerPutsTheOldVectorBack) {
    InterruptHandler before;
    InterruptHandler during;
    InterruptHandler after;
    auto program = [&] {
        before = GetVector(kKeyboardVector);
        InstallKeyboardHandler();
        during = GetVector(kKeyboardVector);
        RemoveKeyboardHandler();
        after = GetVector(kKeyboardVector);
        return 0;
    };
    EXPECT_EQ(RunTestProgram(program), 0);
    EXPECT_EQ(during, &KeyboardHandler);
    // The saved vector is still there after the removal, so it can be compared with the one found
    // before the installation.
    EXPECT_EQ(OldKeyboardVector, before);
    EXPECT_EQ(after, before);
}
