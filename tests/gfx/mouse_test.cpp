// SPDX-License-Identifier: GPL-2.0-or-later
// The mouse wrapper and the on-screen buttons.
#include "gfx/mouse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/frame_buffer.h"
#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/host_api/host_io.h"
#include "pc/host_api/machine_config.h"
#include "pc/private/mouse_state.h"
#include "tests/support/screen_checks.h"
#include "tests/support/test_machine.h"

namespace {

// The display with the driver's pointer fields.
DisplaySnapshot Display() {
    DisplaySnapshot display = TestDisplay();
    FillPointerSnapshot(&display);
    return display;
}

// Takes a new snapshot on every call, so a check made after ShowPointer sees the state at that
// moment and not an earlier one.
bool PointerVisible() {
    return Display().pointer_visible;
}

TEST(Mouse, InitFindsTheDriverAndDefinesTheArrow) {
    ResetTestConfig();
    RunTestProgram([] {
        // Starts as 1 so that the zero expected below can only come from MouseInit.
        MouseClicked = 1;
        MouseInit();
        EXPECT_EQ(MousePresent, 0xFF);
        EXPECT_EQ(MouseClicked, 0);
        DisplaySnapshot display = Display();
        EXPECT_FALSE(display.pointer_visible);
        EXPECT_EQ(display.pointer_hot_x, 1);
        EXPECT_EQ(display.pointer_hot_y, 1);
        EXPECT_EQ(std::memcmp(display.pointer_masks, PointerArrow, sizeof PointerArrow), 0);
        // The comparison above only shows that the driver holds the same bytes as PointerArrow.
        // These four words pin the table itself, two in its first sixteen words and two from index
        // 16 on.
        EXPECT_EQ(PointerArrow[0], 0xFFFF);
        EXPECT_EQ(PointerArrow[14], 0xDC3F);
        EXPECT_EQ(PointerArrow[16 + 10], 0x3FE0);
        EXPECT_EQ(PointerArrow[31], 0x0180);
        ShowPointer(true);
        EXPECT_TRUE(PointerVisible());
        ShowPointer(false);
        EXPECT_FALSE(PointerVisible());
        return 0;
    });
}

TEST(Mouse, WithoutADriverNothingIsPresentAndThePointerStaysAway) {
    ResetTestConfig();
    Config().has_mouse = false;
    RunTestProgram([] {
        // 0x55 is neither of the two values MouseInit leaves in these tests, 0 and 0xFF, so the
        // check below proves that the flag is written even when no driver answers.
        MousePresent = 0x55;
        MouseInit();
        EXPECT_EQ(MousePresent, 0);
        ShowPointer(true);
        EXPECT_FALSE(PointerVisible());
        return 0;
    });
    // Brings the driver back for the second program, because the configuration outlives a run.
    ResetTestConfig();
    // The flag alone decides: with a driver that the menus believe absent, ShowPointer
    // leaves the driver's show count alone.
    RunTestProgram([] {
        MouseInit();
        MousePresent = 0;
        ShowPointer(true);
        EXPECT_FALSE(PointerVisible());
        MousePresent = 0xFF;
        // The same call now shows the pointer, so the driver was working and only the flag held
        // the earlier call back.
        ShowPointer(true);
        EXPECT_TRUE(PointerVisible());
        return 0;
    });
}

// The program runs against input posted at fixed times: a motion at 10 ms, a button press at 60 ms
// and a second motion at 70 ms. It copies what it sees into the outer variables, which are checked
// after it has ended.
TEST(Mouse, WatchedPressesSetTheClickFlagAndPositionsAreTheDrivers) {
    ResetTestConfig();
    uint16_t x, y, clamped_x, clamped_y;
    uint8_t clicked_before_press;
    RunTestProgram(
        [&] {
            MouseInit();
            MouseWatchButtons(0x0A);
            while (Now() < MillisecondsToMachineTime(50)) WaitForInterrupt();
            // Read at about 50 ms, after the first motion but before the press, to show that
            // moving alone does not set the flag.
            clicked_before_press = MouseClicked;
            while (!MouseClicked) WaitForInterrupt();
            // Both coordinates must be read before the motion at 70 ms replaces them. The driver
            // counts two units per screen column and one per row, so the posted point (100, 50)
            // reads as (200, 50).
            x = MouseX();
            y = MouseY();
            // The range has to be in force when the second motion arrives. The pointer still
            // stands at row 50, so the loop below can end only once that motion has been clamped
            // to 100.
            MouseSetRange(0, 0, 200, 100);
            while (MouseY() != 100) WaitForInterrupt();
            clamped_x = MouseX();
            clamped_y = MouseY();
            return 0;
        },
        {At(10, [] { PostPointerMotion(100, 50); }), At(60, [] { PostPointerButton(1, true); }),
         At(70, [] { PostPointerMotion(300, 150); })},
        1000);
    EXPECT_EQ(clicked_before_press, 0);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 50);
    // The posted column 300 would read as 600 and is held at 200; the posted row 150 is held at
    // 100.
    EXPECT_EQ(clamped_x, 200);
    EXPECT_EQ(clamped_y, 100);
}

// Both far edges belong to the button: position 7 with width 18 covers columns 7 to 25, and
// position 98 with height 12 covers rows 98 to 110.
TEST(Buttons, HitAreaRunsFromTheCornerToCornerPlusSize) {
    RunTestProgram([] {
        Button* button = CreateButton(7, 98, 18, 12, 5, nullptr);
        EXPECT_NE(button, nullptr);
        // EXPECT_NE does not stop the test, and the ASSERT macros cannot be used in a lambda that
        // returns a value, so the program leaves here before it would use a null button.
        if (button == nullptr) return 1;
        struct Case {
            uint16_t x, y;
            bool hit;
        };
        // The hits are two opposite corners and an inner point. The misses lie one pixel beyond
        // each edge, plus points far away and the largest 16-bit column.
        for (const Case& c :
             {Case{7, 98, true}, Case{25, 110, true}, Case{16, 104, true}, Case{6, 104, false},
              Case{26, 104, false}, Case{16, 97, false}, Case{16, 111, false}, Case{0, 0, false},
              Case{0xFFFF, 104, false}, Case{25, 111, false}, Case{6, 97, false}}) {
            EXPECT_EQ(ButtonHit(button, c.x, c.y), c.hit) << c.x << "," << c.y;
        }
        FreeButtons(button);
        return 0;
    });
}

TEST(Buttons, ListsAreSearchedInOrder) {
    RunTestProgram([] {
        // Each call puts its button in front of the list it is given and returns the new head, so
        // the order ends as 3, 2, 1.
        Button* list = CreateButton(0, 0, 100, 100, 1, nullptr);
        list = CreateButton(50, 50, 10, 10, 2, list);
        list = CreateButton(200, 150, 20, 20, 3, list);
        EXPECT_EQ(list->id, 3);
        EXPECT_EQ(list->pressed, 0);
        // The point (55, 55) lies in button 1 and in button 2. Button 2 was added later and stands
        // nearer the head, so it is the one found.
        EXPECT_EQ(ButtonAt(55, 55, list), 2);
        EXPECT_EQ(ButtonAt(20, 20, list), 1);
        EXPECT_EQ(ButtonAt(210, 160, list), 3);
        // An id of 0 means that no button was hit, for a miss as well as for an empty list.
        EXPECT_EQ(ButtonAt(150, 120, list), 0);
        EXPECT_EQ(ButtonAt(55, 55, nullptr), 0);
        EXPECT_EQ(FindButton(2, list), list->next);
        EXPECT_EQ(FindButton(9, list), nullptr);
        FreeButtons(list);
        return 0;
    });
}

TEST(Buttons, FreeingGivesTheMemoryBackAndAFullHeapGivesNoButton) {
    RunTestProgram([] {
        DosSetHeapLimit(1024);
        // The rounds create 2,000 buttons in all, far more than 1,024 bytes can hold at once, so
        // they succeed only if FreeButtons returns the memory of the whole list.
        for (int round = 0; round < 200; ++round) {
            Button* list = nullptr;
            for (uint8_t id = 1; id <= 10; ++id) list = CreateButton(id, id, 5, 5, id, list);
            // Button 1 is the tail. A failed CreateButton returns null and would drop the buttons
            // made before it, so finding the tail shows that all ten were made and linked.
            EXPECT_NE(FindButton(1, list), nullptr) << round;
            FreeButtons(list);
        }
        DosSetHeapLimit(0);
        EXPECT_EQ(CreateButton(1, 2, 3, 4, 5, nullptr), nullptr);
        return 0;
    });
}

// The frame of a button at (x, y) with size (w, h), in the given colours, without corners.
void ExpectFrame(int x, int y, int w, int h, uint8_t light, uint8_t dark, const char* when) {
    for (int j = y + 1; j <= y + h - 1; ++j) {
        EXPECT_EQ(ScreenPixel(x, j), light) << when << " left " << j;
        EXPECT_EQ(ScreenPixel(x + w, j), dark) << when << " right " << j;
    }
    for (int i = x + 1; i <= x + w - 1; ++i) {
        EXPECT_EQ(ScreenPixel(i, y), light) << when << " top " << i;
        EXPECT_EQ(ScreenPixel(i, y + h), dark) << when << " bottom " << i;
    }
    // The pixels diagonally inside the corners belong to the frame too: the left pair takes the
    // light colour and the right pair the dark one, at the top as well as at the bottom.
    EXPECT_EQ(ScreenPixel(x + 1, y + 1), light) << when;
    EXPECT_EQ(ScreenPixel(x + 1, y + h - 1), light) << when;
    EXPECT_EQ(ScreenPixel(x + w - 1, y + 1), dark) << when;
    EXPECT_EQ(ScreenPixel(x + w - 1, y + h - 1), dark) << when;
    for (int corner : {ScreenPixel(x, y), ScreenPixel(x + w, y), ScreenPixel(x, y + h),
                       ScreenPixel(x + w, y + h)}) {
        // The caller must paint the four corners with 99 before the button is toggled.
        EXPECT_EQ(corner, 99) << when << " corner";
    }
}

TEST(Buttons, ToggleShiftsTheFaceAndRedrawsTheFrameAroundUntouchedCorners) {
    ResetTestConfig();
    RunTestProgram([] {
        MouseInit();
        ShowPointer(true);
        // Neighbouring pixels get different values, so a face moved by one pixel cannot pass for
        // one that stayed. The values end at 96, which keeps 99 free to mark the corners.
        for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) FrameBuffer()[i] = uint8_t(i % 97);
        const int x = 40, y = 60, w = 30, h = 16;
        // The half of the number picks the row and its remainder the column: corner 3 is the
        // bottom right one, at (70, 76).
        for (int corner : {0, 1, 2, 3}) {
            FrameBuffer()[(y + (corner / 2) * h) * kScreenWidth + x + (corner % 2) * w] = 99;
        }
        // Copied before the button exists, as the reference for every later comparison.
        std::vector<uint8_t> old(FrameBuffer(), FrameBuffer() + kScreenWidth * kScreenHeight);
        auto before = [&old](int px, int py) { return old[py * kScreenWidth + px]; };
        Button* button = CreateButton(x, y, w, h, 7, nullptr);
        if (button == nullptr) return 1;

        ToggleButton(button);
        EXPECT_EQ(button->pressed, 1);
        ExpectFrame(x, y, w, h, 26, 28, "pressed");
        // The pressed face is the old picture moved one pixel right and down: columns 43 to 68 and
        // rows 63 to 74 show what stood at columns 42 to 67 and rows 62 to 73.
        for (int py = y + 3; py <= y + h - 2; ++py) {
            for (int px = x + 3; px <= x + w - 2; ++px) {
                EXPECT_EQ(ScreenPixel(px, py), before(px - 1, py - 1))
                    << "pressed face " << px << "," << py;
            }
        }
        EXPECT_TRUE(PointerVisible());

        ToggleButton(button);
        EXPECT_EQ(button->pressed, 0);
        ExpectFrame(x, y, w, h, 30, 26, "released");
        // Columns 42 to 67 and rows 62 to 73 are exactly the pixels the press had moved, so the
        // second toggle has to bring them all back.
        for (int py = y + 2; py <= y + h - 3; ++py) {
            for (int px = x + 2; px <= x + w - 3; ++px) {
                EXPECT_EQ(ScreenPixel(px, py), before(px, py))
                    << "released face " << px << "," << py;
            }
        }
        EXPECT_TRUE(PointerVisible());
        // Nothing outside the frame changed.
        for (int py = 0; py < kScreenHeight; ++py) {
            for (int px = 0; px < kScreenWidth; ++px) {
                if (px >= x && px <= x + w && py >= y && py <= y + h) continue;
                EXPECT_EQ(ScreenPixel(px, py), before(px, py)) << px << "," << py;
            }
        }
        FreeButtons(button);
        return 0;
    });
}

}  // namespace
