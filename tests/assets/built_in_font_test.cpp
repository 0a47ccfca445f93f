// SPDX-License-Identifier: GPL-2.0-or-later
// The built-in font through the game's own loader: the widths that the screens lay out text
// with, and text drawn edge to edge within its measured width.
#include <gtest/gtest.h>

#include "assets/font.h"
#include "gfx/frame_buffer.h"
#include "gfx/text.h"
#include "tests/support/test_machine.h"

namespace {

constexpr uint16_t kGlyphCopiesLimit = 1536;

TEST(BuiltInFontTest, LoadsWithTheWidthsTheScreensLayOutWith) {
    RunTestProgram([] {
        Font font;
        LoadFont(BuiltInFont, &font);
        EXPECT_EQ(font.height, 7);
        EXPECT_EQ(TextWidth("AM", &font), 15);
        EXPECT_EQ(TextWidth(" ", &font), 3);
        EXPECT_EQ(TextWidth("il", &font), 6);
        EXPECT_EQ(TextWidth("\xFF", &font), 0);
        EXPECT_EQ(font.glyphs[0xFF], nullptr);
        EXPECT_EQ(TextWidth("\x04", &font), 149);
        EXPECT_EQ(TextWidth("Task 50", &font), 7 + 6 + 6 + 6 + 3 + 6 + 6);
        // "Prilis zlutoucky kun" with its hacky and carky in the Kamenicky code page.
        EXPECT_EQ(TextWidth("P\xA9\xA1li\xA8 \x91lu\x9Fou\x87k\x98 k\x96\xA4", &font),
                  7 + 5 + 4 + 3 + 3 + 6 + 3 + 5 + 3 + 6 + 5 + 6 + 6 + 6 + 6 + 6 + 3 + 6 + 6 + 6);
        uint16_t copies = 0;
        for (const uint8_t* glyph : font.glyphs) {
            if (glyph != nullptr) copies = uint16_t(copies + kGlyphHeadSize + glyph[2]);
        }
        EXPECT_LT(copies, kGlyphCopiesLimit);
        FreeFont(&font);
        return 0;
    });
}

TEST(BuiltInFontTest, TextStaysWithinItsWidthAndKeepsAGapBetweenLetters) {
    RunTestProgram([] {
        Font font;
        LoadFont(BuiltInFont, &font);
        const char* text = "KWADOX2 Fulfill your quota";
        const int x = 20, y = 40, width = TextWidth(text, &font);
        FillRect(0, 30, kScreenWidth - 1, 60, 7);
        DrawText(int16_t(x), y, text, 15, 8, &font, 1);
        const uint8_t* screen = FrameBuffer();
        int painted = 0;
        for (int row = 30; row <= 60; ++row) {
            for (int column = 0; column < kScreenWidth; ++column) {
                if (screen[row * kScreenWidth + column] == 7) continue;
                ++painted;
                EXPECT_TRUE(column >= x && column < x + width && row >= y && row < y + 7)
                    << column << ", " << row;
            }
        }
        EXPECT_GT(painted, width);
        // The column before "W" (the last one of "K") stays background colour.
        const int gap = x + TextWidth("K", &font) - 1;
        for (int row = y; row < y + 7; ++row) EXPECT_EQ(screen[row * kScreenWidth + gap], 7);
        FreeFont(&font);
        return 0;
    });
}

}  // namespace
