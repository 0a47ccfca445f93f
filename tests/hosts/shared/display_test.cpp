// SPDX-License-Identifier: GPL-2.0-or-later
// What hosts see of the display: snapshots from other threads, the RGB rendering of both
// modes with the pointer, and the text-mode font.
#include <gtest/gtest.h>

#include <thread>

#include "hosts/shared/display_render.h"
#include "hosts/shared/text_font.h"
#include "pc/bios.h"
#include "pc/cpu.h"
#include "pc/host_api/host_io.h"
#include "pc/memory.h"
#include "tests/support/test_machine.h"

namespace {

DisplaySnapshot SnapshotFromAnotherThread() {
    DisplaySnapshot snapshot{};
    std::thread host_thread([&snapshot] { TakeDisplaySnapshot(&snapshot); });
    host_thread.join();
    return snapshot;
}

int PaintThreeTimes() {
    VideoSetMode(0x13);
    for (uint8_t colour : std::initializer_list<uint8_t>{11, 22, 33}) {
        PhysicalPointer(kFrameBufferAddress)[0] = colour;
        for (int i = 0; i < 10; ++i) {
            WaitForInterrupt();
        }
    }
    return 0;
}

TEST(DisplaySnapshot, OtherThreadsSeeWhatWasPublishedAtARetrace) {
    uint8_t seen[3] = {};
    RunTestProgram(PaintThreeTimes,
                   {At(1, [&] { seen[0] = SnapshotFromAnotherThread().pixels[0]; }),
                    At(60, [&] { seen[1] = SnapshotFromAnotherThread().pixels[0]; }),
                    At(61, [&] { seen[2] = SnapshotFromAnotherThread().pixels[0]; })});
    // The first request finds nothing published yet in this run's mode 13h picture; the
    // retrace after it publishes the screen of that moment, which the next request gets.
    EXPECT_TRUE(seen[1] == 11 || seen[1] == 22) << int{seen[1]};
    // Without a retrace between two requests the second gets the same copy.
    EXPECT_EQ(seen[1], seen[2]);
}

int PaintAfterAWhile() {
    VideoSetMode(0x13);
    PhysicalPointer(kFrameBufferAddress)[0] = 11;
    while (Now() < MillisecondsToMachineTime(100)) WaitForInterrupt();
    PhysicalPointer(kFrameBufferAddress)[0] = 22;
    while (Now() < MillisecondsToMachineTime(300)) WaitForInterrupt();
    return 0;
}

// A request made while the picture stands still waits for the first frame that differs, so
// the host that asked is not woken for the same picture again and misses no change.
TEST(DisplaySnapshot, ARequestWaitsForTheFrameThatDiffers) {
    uint8_t seen_after[2] = {};
    RunTestProgram(PaintAfterAWhile,
                   {At(20, [] { SnapshotFromAnotherThread(); }),
                    At(60, [&] { seen_after[0] = SnapshotFromAnotherThread().pixels[0]; }),
                    At(200, [&] { seen_after[1] = SnapshotFromAnotherThread().pixels[0]; })});
    EXPECT_EQ(seen_after[0], 11);
    EXPECT_EQ(seen_after[1], 22);
}

DisplaySnapshot GraphicsSnapshot() {
    DisplaySnapshot snapshot{};
    snapshot.mode = DisplayMode::kGraphics;
    snapshot.palette[3 * 5] = 63;
    snapshot.palette[3 * 5 + 1] = 32;
    snapshot.palette[3 * 5 + 2] = 1;
    snapshot.palette[3 * 255] = 63;
    snapshot.palette[3 * 255 + 1] = 63;
    snapshot.palette[3 * 255 + 2] = 63;
    for (uint8_t& pixel : snapshot.pixels) {
        pixel = 5;
    }
    return snapshot;
}

TEST(DisplayRender, GraphicsModeGoesThroughThePalette) {
    RgbImage image;
    RenderDisplay(GraphicsSnapshot(), true, &image);
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    EXPECT_EQ(image.rgb[0], 255);
    EXPECT_EQ(image.rgb[1], 129);  // 32 * 255 / 63
    EXPECT_EQ(image.rgb[2], 4);
}

TEST(DisplayRender, PointerIsDrawnWithItsMasksAtItsHotSpot) {
    DisplaySnapshot snapshot = GraphicsSnapshot();
    snapshot.pointer_visible = true;
    snapshot.pointer_x = 100;
    snapshot.pointer_y = 50;
    snapshot.pointer_hot_x = 1;
    snapshot.pointer_hot_y = 1;
    for (int row = 0; row < 16; ++row) {
        snapshot.pointer_masks[row] = 0x3FFF;  // screen mask: the two left columns cleared
        snapshot.pointer_masks[16 + row] = row == 0 ? 0x8000 : 0;  // cursor: top-left pixel
    }
    RgbImage image;
    RenderDisplay(snapshot, false, &image);
    auto red = [&image](int x, int y) { return image.rgb[(y * 320 + x) * 3]; };
    EXPECT_EQ(red(99, 49), 255);   // screen 0, cursor 1: colour FFh (white here)
    EXPECT_EQ(red(100, 50), 0);    // screen 0, cursor 0: colour 0
    EXPECT_EQ(red(101, 50), 255);  // screen 1, cursor 0: the picture (colour 5) shows through
    EXPECT_EQ(image.rgb[(50 * 320 + 101) * 3 + 1], 129);
    EXPECT_EQ(red(98, 49), 255);  // outside the shape
    snapshot.pointer_x = 0;       // a pointer half off the screen is clipped
    snapshot.pointer_y = 199;
    RenderDisplay(snapshot, false, &image);
}

TEST(DisplayRender, TextModeUsesTheFontAndTheSixteenColours) {
    DisplaySnapshot snapshot{};
    snapshot.mode = DisplayMode::kText;
    snapshot.text[0] = 'H';
    snapshot.text[1] = 0x1E;  // yellow on blue
    snapshot.cursor_column = 1;
    RgbImage image;
    RenderDisplay(snapshot, true, &image);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 400);
    auto pixel = [&image](int x, int y, int channel) {
        return image.rgb[(y * 640 + x) * 3 + channel];
    };
    // The left stroke of the H in yellow, its counter in blue.
    EXPECT_EQ(pixel(0, 4, 0), 0xFF);
    EXPECT_EQ(pixel(0, 4, 2), 0x55);
    EXPECT_EQ(pixel(3, 4, 2), 0xAA);
    EXPECT_EQ(pixel(3, 4, 0), 0x00);
    // The cursor under cell 1 in its cell's foreground (attribute 0: black on black) is
    // invisible; in cell 0 it would be drawn.
    snapshot.cursor_column = 0;
    RenderDisplay(snapshot, true, &image);
    EXPECT_EQ(pixel(3, 15, 0), 0xFF);
}

TEST(TextFont, PrintableCharactersHaveGlyphsAndTheRestAreBlank) {
    for (int character = 0; character < 256; ++character) {
        int lit = 0;
        for (int row = 0; row < kTextFontHeight; ++row) {
            lit += __builtin_popcount(TextFontRow(static_cast<uint8_t>(character), row));
        }
        if (character > 0x20 && character < 0x7F) {
            EXPECT_GT(lit, 0) << "character " << character;
        } else {
            EXPECT_EQ(lit, 0) << "character " << character;
        }
    }
}

}  // namespace
