// SPDX-License-Identifier: GPL-2.0-or-later
// The mouse driver's functions and the host's pointer input reaching the program's handler.
#include "pc/mouse_driver.h"

#include <gtest/gtest.h>

#include "pc/cpu.h"
#include "pc/host_api/host_io.h"
#include "pc/host_api/machine_config.h"
#include "pc/private/mouse_state.h"
#include "tests/pc/port_helpers.h"
#include "tests/support/test_machine.h"

namespace {

// Runs small programs on the test machine that call the mouse driver, and feeds them pointer input
// as the host would post it. What a program sees comes back as its exit status, often one bit or
// decimal digit per check, and is compared after the run. The pointer's look is read through one
// shared snapshot, while calls to the installed handler are recorded in globals that outlive the
// program.
DisplaySnapshot snapshot;

// Refills the one shared snapshot on each call, so a reference kept from an earlier call shows the
// newer state.
const DisplaySnapshot& Shown() {
    FillPointerSnapshot(&snapshot);
    return snapshot;
}

class MouseDriverTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetTestConfig(); }
};

TEST_F(MouseDriverTest, ResetAnswersOnlyWithAMouse) {
    EXPECT_EQ(RunTestProgram([] {
                  uint16_t buttons = 0;
                  return MouseReset(&buttons) == 0xFFFF && buttons == 2 ? 1 : 0;
              }),
              1);
    // Changed between the two runs, so the second program starts on a machine without a mouse;
    // SetUp resets the configuration before the next test.
    Config().has_mouse = false;
    EXPECT_EQ(RunTestProgram([] {
                  uint16_t buttons = 0;
                  uint16_t status = MouseReset(&buttons);
                  MouseShowPointer();
                  return status == 0 && !Shown().pointer_visible ? 1 : 0;
              }),
              1);
}

// Each check sets its own bit, so a failing status names the step: 59 instead of 63 means the
// check worth 4 failed.
TEST_F(MouseDriverTest, PointerIsShownOnlyWhileShowsOutnumberHides) {
    int status = RunTestProgram([] {
        int bits = 0;
        MouseReset(nullptr);
        bits |= !Shown().pointer_visible ? 1 : 0;  // hidden after the reset
        MouseShowPointer();
        bits |= Shown().pointer_visible ? 2 : 0;
        MouseShowPointer();  // the count stops at visible
        MouseHidePointer();
        bits |= !Shown().pointer_visible ? 4 : 0;
        // With 0 as visible, the count goes from -1 to -2 here, the next show brings it to -1,
        // still hidden, and the one after to 0.
        MouseHidePointer();
        MouseShowPointer();
        bits |= !Shown().pointer_visible ? 8 : 0;  // two hides need two shows
        MouseShowPointer();
        bits |= Shown().pointer_visible ? 16 : 0;
        MouseReset(nullptr);
        bits |= !Shown().pointer_visible ? 32 : 0;
        return bits;
    });
    EXPECT_EQ(status, 63);
}

TEST_F(MouseDriverTest, HorizontalUnitIsHalfAPixelAndRangesClamp) {
    int status = RunTestProgram([] {
        int bits = 0;
        uint16_t b, x, y;
        MouseReset(nullptr);
        MouseGetState(&b, &x, &y);
        bits |= x == 320 && y == 100 ? 1 : 0;
        PostPointerMotion(10, 20);
        MouseGetState(&b, &x, &y);
        // Pixel column 10 is reported as x 20, while rows are reported unscaled.
        bits |= x == 20 && y == 20 && Shown().pointer_x == 10 && Shown().pointer_y == 20 ? 2 : 0;
        MouseSetHorizontalRange(100, 400);
        MouseSetVerticalRange(50, 150);
        MouseGetState(&b, &x, &y);
        bits |= x == 100 && y == 50 ? 4 : 0;  // the position moves into the new range
        PostPointerMotion(319, 199);
        MouseGetState(&b, &x, &y);
        // Column 319 would be x 638, so it is held at 400, and the pointer is drawn at 400 / 2 =
        // 200.
        bits |= x == 400 && y == 150 && Shown().pointer_x == 200 ? 8 : 0;
        MouseSetHorizontalRange(600, 500);  // given the wrong way round
        MouseGetState(&b, &x, &y);
        // The ends are swapped to 500..600, so x moves from 400 up to the nearer end, 500.
        bits |= x == 500 ? 16 : 0;
        return bits;
    });
    EXPECT_EQ(status, 31);
}

TEST_F(MouseDriverTest, GraphicsPointerShapeReachesTheDisplay) {
    int status = RunTestProgram([] {
        uint16_t masks[32];
        // The product passes 16 bits from i = 16 on (0x11110 becomes 0x1110), but all 32 words
        // stay different, so a misplaced word shows up.
        for (int i = 0; i < 32; ++i) masks[i] = static_cast<uint16_t>(0x1111 * i);
        MouseReset(nullptr);
        MouseSetGraphicsPointer(1, 2, masks);
        const DisplaySnapshot& p = Shown();
        if (p.pointer_hot_x != 1 || p.pointer_hot_y != 2) return 0;
        for (int i = 0; i < 32; ++i) {
            if (p.pointer_masks[i] != masks[i]) return 0;
        }
        return 1;
    });
    EXPECT_EQ(status, 1);
}

struct Call {
    uint16_t condition, buttons, x, y;
};
Call calls[8];
int call_count = 0;

// The driver takes a plain function, which cannot capture a test's locals, hence the globals.
// Calls past the eighth are still counted but not stored.
void Handler(uint16_t condition, uint16_t buttons, uint16_t x, uint16_t y) {
    if (call_count < 8) calls[call_count] = {condition, buttons, x, y};
    ++call_count;
}

TEST_F(MouseDriverTest, HandlerRunsOnWatchedPressesOnly) {
    int status = RunTestProgram([] {
        call_count = 0;
        MouseReset(nullptr);
        // The mask watches presses of button 0 (0x02) and button 1 (0x08), so the motion and the
        // releases below must not call the handler.
        MouseSetEventHandler(0x0A, Handler);
        PostPointerMotion(30, 40);
        WaitMilliseconds(1);
        PostPointerButton(0, true);
        WaitMilliseconds(1);
        PostPointerButton(0, false);
        WaitMilliseconds(1);
        PostPointerButton(1, true);
        // Posted with no wait after the press, yet the recorded call must still show button 1 down
        // (buttons == 2).
        PostPointerButton(1, false);
        WaitMilliseconds(1);
        int watched = call_count;
        MouseReset(nullptr);  // removes the handler
        PostPointerButton(0, true);
        WaitMilliseconds(1);
        // Two watched calls and none after the reset give 2 * 10 + 2 = 22; a call after the reset
        // would give 23.
        return watched * 10 + call_count;
    });
    EXPECT_EQ(status, 22);
    EXPECT_EQ(calls[0].condition, 0x02);
    EXPECT_EQ(calls[0].buttons, 1);
    EXPECT_EQ(calls[0].x, 60);
    EXPECT_EQ(calls[0].y, 40);
    EXPECT_EQ(calls[1].condition, 0x08);
    EXPECT_EQ(calls[1].buttons, 2);
}

TEST_F(MouseDriverTest, HandlerWaitsWhileInterruptsAreDisabled) {
    int status = RunTestProgram([] {
        call_count = 0;
        MouseReset(nullptr);
        MouseSetEventHandler(0x02, Handler);
        DisableInterrupts();
        PostPointerButton(0, true);
        WaitMilliseconds(1);
        int held = call_count;
        EnableInterrupts();
        // The held press must arrive by the time interrupts are enabled again, giving 0 * 10 + 1;
        // a call made too early would give 11.
        return held * 10 + call_count;
    });
    EXPECT_EQ(status, 1);
}

TEST_F(MouseDriverTest, HostClickWakesAWaitingProgram) {
    int status = RunTestProgram(
        [] {
            // A count left by an earlier test would skip the wait loop and let the old calls[0] be
            // read.
            call_count = 0;
            MouseReset(nullptr);
            MouseSetEventHandler(0x0A, Handler);
            while (call_count == 0) WaitForInterrupt();
            // Shows that the wait lasted until the host's event at 500 ms; an earlier wake-up
            // turns the status into -1.
            bool on_time = Now() >= MillisecondsToMachineTime(500);
            return on_time && calls[0].condition == 0x08 ? calls[0].x : -1;
        },
        {At(500, [] {
            PostPointerMotion(100, 50);
            PostPointerButton(1, true);
        })});
    EXPECT_EQ(status, 200);
}

}  // namespace
