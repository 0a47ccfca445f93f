// SPDX-License-Identifier: GPL-2.0-or-later
// The frame buffer primitives: lines and rectangles, the overlapping copies, pictures,
// silhouettes and glyphs, the colour registers and the retrace wait.
#include "gfx/frame_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "pc/host_api/machine.h"
#include "pc/memory.h"
#include "pc/ports.h"
#include "tests/support/screen_checks.h"
#include "tests/support/test_machine.h"

namespace {

// Goes with checks of single pixels: those show that the right places were drawn, and the count
// shows that nothing else got the colour.
int CountColour(uint8_t colour) {
    int count = 0;
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) count += FrameBuffer()[i] == colour;
    return count;
}

// Writes the memory directly instead of calling FillRect, so the tests of the drawing functions do
// not depend on one of them to set the scene.
void ClearScreen() {
    std::memset(FrameBuffer(), 0, kScreenWidth * kScreenHeight);
}

// Each pixel gets a value from its position, so that any misplaced copy shows.
void FillPattern() {
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            // The value wraps at 256, but a pixel differs from its neighbour by 7 across, 13 down
            // and 20 diagonally, so a copy that is off by one pixel shows.
            FrameBuffer()[y * kScreenWidth + x] = uint8_t(x * 7 + y * 13 + 1);
        }
    }
}

// Returns a copy, so a picture of the screen taken before a call stays as it was while the call
// changes the frame buffer.
std::vector<uint8_t> Screen() {
    return std::vector<uint8_t>(FrameBuffer(), FrameBuffer() + kScreenWidth * kScreenHeight);
}

std::vector<uint8_t> MakePicture(uint16_t w, uint16_t h, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> picture(kPictureHeaderSize + pixels.size());
    // Width and height are stored low byte first: a width of 300 becomes the bytes 44 and 1. The
    // pixel count is not checked against w * h, so callers must pass matching data.
    picture[0] = uint8_t(w);
    picture[1] = uint8_t(w >> 8);
    picture[2] = uint8_t(h);
    picture[3] = uint8_t(h >> 8);
    for (size_t i = 0; i < pixels.size(); ++i) picture[kPictureHeaderSize + i] = pixels[i];
    return picture;
}

TEST(FrameBuffer, FillRectPutsEachPairOfCornersInOrder) {
    RunTestProgram([] {
        ClearScreen();
        FillRect(10, 20, 5, 15, 9);
        // Both corners belong to the rectangle: columns 5 to 10 and rows 15 to 20 make 6 x 6 = 36
        // pixels.
        EXPECT_EQ(CountColour(9), 36);
        for (int y = 15; y <= 20; ++y) {
            for (int x = 5; x <= 10; ++x) EXPECT_EQ(ScreenPixel(x, y), 9) << x << "," << y;
        }
        std::vector<uint8_t> swapped = Screen();
        ClearScreen();
        FillRect(5, 15, 10, 20, 9);
        EXPECT_EQ(Screen(), swapped);
        ClearScreen();
        // Only the columns are reversed here, so the two coordinates must be put in order
        // independently, not by swapping whole corners.
        FillRect(10, 15, 5, 20, 9);
        EXPECT_EQ(Screen(), swapped);
        return 0;
    });
}

TEST(FrameBuffer, LinesCoverTheirEndsInEitherOrder) {
    RunTestProgram([] {
        ClearScreen();
        // A line takes its fixed coordinate, its two ends and a colour, with x before y. When both
        // ends are equal it is still one pixel long, because both ends are drawn.
        DrawHLine(40, 50, 40, 3);
        DrawVLine(60, 70, 70, 4);
        EXPECT_EQ(CountColour(3), 1);
        EXPECT_EQ(ScreenPixel(40, 50), 3);
        EXPECT_EQ(CountColour(4), 1);
        EXPECT_EQ(ScreenPixel(60, 70), 4);
        DrawHLine(319, 199, 300, 5);
        DrawVLine(0, 10, 0, 6);
        // Columns 300 to 319 inclusive are 20 pixels, and rows 0 to 10 of the other line are 11,
        // which is why that count is not a round ten.
        EXPECT_EQ(CountColour(5), 20);
        EXPECT_EQ(ScreenPixel(300, 199), 5);
        EXPECT_EQ(ScreenPixel(319, 199), 5);
        EXPECT_EQ(CountColour(6), 11);
        EXPECT_EQ(ScreenPixel(0, 0), 6);
        EXPECT_EQ(ScreenPixel(0, 10), 6);
        return 0;
    });
}

TEST(FrameBuffer, NothingIsWrittenOutsideTheScreen) {
    RunTestProgram([] {
        // Guard bands of 4096 bytes, a little over 12 screen rows, lie directly before and after
        // the screen. They are filled with 0xEE, a value that none of the calls below draws.
        uint8_t* before = PhysicalPointer(kFrameBufferAddress - 4096);
        uint8_t* after = FrameBuffer() + kScreenWidth * kScreenHeight;
        std::memset(before, 0xEE, 4096);
        std::memset(after, 0xEE, 4096);
        ClearScreen();
        std::vector<uint8_t> picture = MakePicture(30, 30, std::vector<uint8_t>(900, 7));
        // The values lie far outside, just outside and across an edge: at -15 half of the 30 x 30
        // picture is visible, and at 190 it hangs over the bottom. For 32767 the cast of c + 40
        // wraps to -32729, which gives reversed ends almost the whole range apart.
        for (int16_t c : {int16_t(-32768), int16_t(-300), int16_t(-15), int16_t(-1), int16_t(190),
                          int16_t(310), int16_t(320), int16_t(32767)}) {
            PutPixel(c, c, 1);
            PutPixel(c, 100, 1);
            PutPixel(100, c, 1);
            DrawHLine(c, 100, int16_t(c + 40), 1);
            DrawHLine(-5000, c, 5000, 1);
            DrawVLine(c, -5000, 5000, 1);
            DrawVLine(100, c, int16_t(c + 40), 1);
            FillRect(c, c, int16_t(c + 50), int16_t(c + 50), 1);
            FillRect(-32768, c, 32767, c, 1);
            ScrollRectDown(c, c, int16_t(c + 50), int16_t(c + 50), 30);
            // Here the distance takes the odd values, negative ones included, while the rectangle
            // is the whole screen.
            ScrollRectDown(0, 0, 319, 199, c);
            ShiftRectDownRight(c, c, int16_t(c + 50), int16_t(c + 50));
            ShiftRectUpLeft(c, c, int16_t(c + 50), int16_t(c + 50));
            ShiftRectDownRight(-5000, -5000, 5000, 5000);
            ShiftRectUpLeft(-5000, -5000, 5000, 5000);
            DrawPicture(c, c, 0, picture.data());
            DrawPicture(c, 100, 1, picture.data());
            DrawSilhouette(100, c, 2, picture.data());
            DrawSilhouette(c, c, 2, picture.data());
            // Sixteen pixels of two bits fill exactly these four bytes, and with all bits set no
            // pixel is skipped, so each one reaches the clipping.
            const uint8_t bits[4] = {0xFF, 0xFF, 0xFF, 0xFF};
            DrawGlyph(c, c, 4, 4, bits, 1, 2);
        }
        for (int i = 0; i < 4096; ++i) {
            EXPECT_EQ(before[i], 0xEE) << "before the screen, byte " << i;
            EXPECT_EQ(after[i], 0xEE) << "after the screen, byte " << i;
        }
        return 0;
    });
}

TEST(FrameBuffer, ScrollRectDownCopiesBottomRowFirstAndKeepsTheTop) {
    RunTestProgram([] {
        FillPattern();
        std::vector<uint8_t> old = Screen();
        ScrollRectDown(0, 0, 319, 7, 8);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                // Rows 0 to 7 are copied to rows 8 to 15 and also stay where they were, so both
                // halves equal the old row y % 8.
                EXPECT_EQ(ScreenPixel(x, y), old[(y % 8) * kScreenWidth + x]) << x << "," << y;
            }
        }
        EXPECT_TRUE(std::equal(old.begin() + 16 * kScreenWidth, old.end(),
                               Screen().begin() + 16 * kScreenWidth));

        // Overlapping: rows 20..59 of columns 30..49 move 3 rows down.
        FillPattern();
        old = Screen();
        ScrollRectDown(30, 20, 49, 59, 3);
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                // The target is rows 23 to 62, while rows 20 to 22 keep their old pixels. Copying
                // the top row first would overwrite row 23 before it was read for row 26, and the
                // same three rows would repeat all the way down.
                bool moved = x >= 30 && x <= 49 && y >= 23 && y <= 62;
                uint8_t expected =
                    moved ? old[(y - 3) * kScreenWidth + x] : old[y * kScreenWidth + x];
                EXPECT_EQ(ScreenPixel(x, y), expected) << x << "," << y;
            }
        }
        return 0;
    });
}

TEST(FrameBuffer, DiagonalShiftsMoveTheFaceAndKeepTheStripBehind) {
    RunTestProgram([] {
        struct Case {
            bool down_right;
            int dx, dy;
        };
        for (const Case& c : {Case{true, 1, 1}, Case{false, -1, -1}}) {
            FillPattern();
            std::vector<uint8_t> old = Screen();
            if (c.down_right) {
                ShiftRectDownRight(100, 50, 140, 80);
            } else {
                ShiftRectUpLeft(100, 50, 140, 80);
            }
            for (int y = 40; y < 90; ++y) {
                for (int x = 90; x < 150; ++x) {
                    // Works back from a target pixel to its source: it changes only if the pixel
                    // one step against the shift lies in the rectangle.
                    int sx = x - c.dx;
                    int sy = y - c.dy;
                    bool from_rect = sx >= 100 && sx <= 140 && sy >= 50 && sy <= 80;
                    // Shifted down-right, the area lands on 101..141 by 51..81, so row 50 and
                    // column 100 keep their old pixels. Source and target overlap, so each
                    // direction needs its own copying order, or pixels would be read after being
                    // overwritten.
                    uint8_t expected =
                        from_rect ? old[sy * kScreenWidth + sx] : old[y * kScreenWidth + x];
                    EXPECT_EQ(ScreenPixel(x, y), expected)
                        << (c.down_right ? "down-right " : "up-left ") << x << "," << y;
                }
            }
        }
        return 0;
    });
}

TEST(FrameBuffer, PicturesWithoutPixelsDrawNothing) {
    RunTestProgram([] {
        FillPattern();
        std::vector<uint8_t> old = Screen();
        // The vectors hold just the four header bytes, so a drawing loop that ran even once before
        // testing its count would read past their end. Either size alone may be zero.
        std::vector<uint8_t> no_width = MakePicture(0, 5, {});
        std::vector<uint8_t> no_height = MakePicture(5, 0, {});
        for (uint8_t transparent : std::initializer_list<uint8_t>{0, 1}) {
            DrawPicture(10, 10, transparent, no_width.data());
            DrawPicture(10, 10, transparent, no_height.data());
        }
        DrawSilhouette(10, 10, 4, no_width.data());
        DrawSilhouette(10, 10, 4, no_height.data());
        EXPECT_EQ(Screen(), old);
        return 0;
    });
}

TEST(FrameBuffer, TransparentDrawingSkipsZeroPixelsAndOpaqueCopiesThem) {
    RunTestProgram([] {
        std::vector<uint8_t> picture = MakePicture(3, 2, {5, 0, 6, 0, 7, 0});
        ClearScreen();
        // A background of 9, a value the picture does not contain, separates a skipped pixel
        // (still 9) from a copied zero (0).
        FillRect(0, 0, 10, 10, 9);
        DrawPicture(2, 3, 1, picture.data());
        EXPECT_EQ(ScreenPixel(2, 3), 5);
        EXPECT_EQ(ScreenPixel(3, 3), 9);
        EXPECT_EQ(ScreenPixel(4, 3), 6);
        EXPECT_EQ(ScreenPixel(2, 4), 9);
        EXPECT_EQ(ScreenPixel(3, 4), 7);
        EXPECT_EQ(ScreenPixel(4, 4), 9);
        FillRect(0, 0, 10, 10, 9);
        DrawPicture(2, 3, 0, picture.data());
        EXPECT_EQ(ScreenPixel(3, 3), 0);
        EXPECT_EQ(ScreenPixel(2, 4), 0);
        EXPECT_EQ(ScreenPixel(4, 4), 0);
        EXPECT_EQ(ScreenPixel(3, 4), 7);
        EXPECT_EQ(ScreenPixel(5, 3), 9);
        FillRect(0, 0, 10, 10, 9);
        DrawSilhouette(2, 3, 1, picture.data());
        // A silhouette paints the non-zero pixels 5, 6 and 7 in the one given colour and skips the
        // three zeros, so three pixels get colour 1.
        EXPECT_EQ(CountColour(1), 3);
        EXPECT_EQ(ScreenPixel(2, 3), 1);
        EXPECT_EQ(ScreenPixel(4, 3), 1);
        EXPECT_EQ(ScreenPixel(3, 4), 1);
        return 0;
    });
}

TEST(FrameBuffer, GrabThenDrawLeavesTheScreenUnchanged) {
    RunTestProgram([] {
        FillPattern();
        std::vector<uint8_t> old = Screen();
        std::vector<uint8_t> grabbed(kPictureHeaderSize + 37 * 21, 0xCC);
        // 283 + 37 - 1 = 319 and 179 + 21 - 1 = 199, so the grab ends exactly on the screen's last
        // pixel.
        GrabPicture(283, 179, 37, 21, grabbed.data());
        EXPECT_EQ(PictureWidth(grabbed.data()), 37);
        EXPECT_EQ(PictureHeight(grabbed.data()), 21);
        EXPECT_EQ(PicturePixels(grabbed.data())[0], ScreenPixel(283, 179));
        EXPECT_EQ(PicturePixels(grabbed.data())[37 * 21 - 1], ScreenPixel(319, 199));
        // The area is blanked first, so that the comparison with `old` can only succeed if
        // DrawPicture really brings the pixels back.
        FillRect(283, 179, 319, 199, 0);
        DrawPicture(283, 179, 0, grabbed.data());
        EXPECT_EQ(Screen(), old);

        std::vector<uint8_t> header_only(kPictureHeaderSize + 1, 0xCC);
        GrabPicture(5, 5, 0, 9, header_only.data());
        // A picture of width 0 still gets its full header, with height 9, and the 0xCC behind it
        // shows that no pixel was stored.
        EXPECT_EQ(header_only, (std::vector<uint8_t>{0, 0, 9, 0, 0xCC}));
        return 0;
    });
}

TEST(FrameBuffer, GlyphsTakeTwoBitsAPixelFromTheLowestBitsWithoutRowPadding) {
    RunTestProgram([] {
        // 5 x 7 = 35 pixels in 9 bytes. Pixel 5 (the second row's first) is in bits 2-3 of
        // byte 1; pixel 34 (the last) in bits 4-5 of byte 8.
        uint8_t bits[9] = {};
        // Pixel n is in byte n / 4 at bit 2 * (n % 4), so pixel 3 is shifted by 6. The shift binds
        // tighter than the OR.
        bits[0] = 0x01 | 0x02 << 6;  // (0,0) = 1, (3,0) = 2
        bits[1] = 0x03 << 2;         // (0,1) = 3
        bits[8] = 0x01 << 4;         // (4,6) = 1
        ClearScreen();
        FillRect(100, 100, 110, 110, 9);
        DrawGlyph(100, 100, 5, 7, bits, 14, 15);
        EXPECT_EQ(ScreenPixel(100, 100), 14);
        EXPECT_EQ(ScreenPixel(103, 100), 15);
        // Pixel value 3 is drawn in the second colour just like value 2, while 1 takes the first
        // colour and 0 leaves the background.
        EXPECT_EQ(ScreenPixel(100, 101), 15);
        EXPECT_EQ(ScreenPixel(104, 106), 14);
        EXPECT_EQ(CountColour(14), 2);
        EXPECT_EQ(CountColour(15), 2);
        EXPECT_EQ(CountColour(9), 121 - 4);
        return 0;
    });
}

TEST(FrameBuffer, SetPaletteLoadsEveryColourRegister) {
    RunTestProgram([] {
        uint8_t palette[768];
        // Kept below 64 because a VGA colour register holds six bits per component. Neighbouring
        // values differ, so swapped components or a load that starts one byte off would show.
        for (int i = 0; i < 768; ++i) palette[i] = uint8_t((i * 5 + 3) % 64);
        SetPalette(palette);
        DisplaySnapshot display = TestDisplay();
        EXPECT_EQ(std::memcmp(display.palette, palette, 768), 0);
        return 0;
    });
}

TEST(FrameBuffer, WaitRetraceReturnsAtTheStartOfEachRetrace) {
    // Lives outside the program, which fills it through the reference capture, so the times can be
    // compared after the run has ended.
    std::vector<MachineTime> returns;
    RunTestProgram([&] {
        for (int i = 0; i < 5; ++i) {
            WaitRetrace();
            returns.push_back(Now());
            // Bit 3 of the VGA status port 0x3DA is set during vertical retrace, so this shows
            // that the call came back inside the retrace and not after it.
            EXPECT_TRUE(PortIn(0x3DA) & 0x08);
        }
        return 0;
    });
    ASSERT_EQ(returns.size(), 5u);
    // Calls made inside a retrace wait for the next one: one frame (1/70 s) apart, and each
    // return lies within a few bus cycles of a frame's start.
    for (size_t i = 1; i < returns.size(); ++i) {
        // Times count in ticks of kPitClock per second, so a frame is kPitClock / 70 ticks. A call
        // that returned at once inside the same retrace would give a difference near 0.
        EXPECT_NEAR(double(returns[i] - returns[i - 1]), double(kPitClock) / 70, 12.0);
    }
    for (MachineTime t : returns) {
        // Integer division gives the number of the frame that t falls in, and the next line
        // subtracts that frame's start. A return slightly before a frame's start would count as
        // the end of the previous frame and fail by almost a whole frame.
        MachineTime frame = t * 70 / kPitClock;
        EXPECT_LT(t - frame * kPitClock / 70, MachineTime{12}) << t;
    }
}

}  // namespace
