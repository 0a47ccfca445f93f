// SPDX-License-Identifier: GPL-2.0-or-later
// The font loader, text measuring and drawing, and the tilt effect of the title.
#include "gfx/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "assets/font.h"
#include "gfx/frame_buffer.h"
#include "pc/dos.h"
#include "runtime/dos_bios.h"
#include "tests/support/screen_checks.h"
#include "tests/support/test_machine.h"

namespace {

// A stored font of height 7: 'A' first of width 5 and then of width 7 (the later record
// counts), 'M' 8, 'i' and 'l' 3, code 04h of width 149 without bitmap bytes. 'i' has only
// its top-left pixel set (body), 'l' its left column (shading); 'A' and 'M' are solid.
std::vector<uint8_t> TestFont() {
    // The stored form is the height, then one record per glyph made of code, width, number of
    // bitmap bytes and the bytes themselves, and last an end code of FFh.
    std::vector<uint8_t> font = {7};
    auto add = [&font](uint8_t code, uint8_t width, std::vector<uint8_t> bits) {
        font.push_back(code);
        font.push_back(width);
        font.push_back(uint8_t(bits.size()));
        font.insert(font.end(), bits.begin(), bits.end());
    };
    // Pixels take two bits each, four to a byte, and run on from row to row without padding: 5 by
    // 7 is 35 pixels, which need 9 bytes. 0x55 sets every pair to 1, the body value.
    add('A', 5, std::vector<uint8_t>(9, 0x55));
    add('M', 8, std::vector<uint8_t>(14, 0x55));
    add('A', 7, std::vector<uint8_t>(13, 0x55));
    std::vector<uint8_t> i_bits(6, 0);
    i_bits[0] = 0x01;
    add('i', 3, i_bits);
    // Pixels 0, 3, 6, ... 18 are the left column of a 3-wide glyph.
    std::vector<uint8_t> l_bits(6, 0);
    // The lowest pair of a byte is its first pixel. Pixel 6 is the third pair of byte 1, so it
    // adds 2 << 4.
    for (int p = 0; p < 21; p += 3) l_bits[p / 4] |= uint8_t(2 << (p % 4 * 2));
    add('l', 3, l_bits);
    add(0x04, 149, {});
    // Loading has to stop at FFh; the two bytes after it are no part of the font.
    font.insert(font.end(), {0xFF, 0x12, 0x34});
    return font;
}

TEST(Font, LoadingCopiesEveryRecordAndTheLastOneForACodeCounts) {
    const std::vector<uint8_t> font_bytes = TestFont();
    RunTestProgram([&] {
        Font font;
        // Filling the structure with junk first means that the null entries counted below must
        // have been written by LoadFont.
        std::memset(&font, 0xAB, sizeof font);
        LoadFont(font_bytes.data(), &font);
        EXPECT_EQ(font.height, 7);
        int loaded = 0;
        for (int code = 0; code < 256; ++code) loaded += font.glyphs[code] != nullptr;
        // Six records give five glyphs, because 'A' is stored twice.
        EXPECT_EQ(loaded, 5);
        EXPECT_NE(font.glyphs[uint8_t('A')], nullptr);
        EXPECT_NE(font.glyphs[uint8_t('l')], nullptr);
        if (font.glyphs[uint8_t('A')] == nullptr || font.glyphs[uint8_t('l')] == nullptr) return 1;
        // A loaded glyph keeps its record header, so byte 1 is the width and byte 2 the number of
        // bitmap bytes. The values 7 and 13 belong to the later 'A'.
        EXPECT_EQ(font.glyphs[uint8_t('A')][1], 7);
        EXPECT_EQ(font.glyphs[uint8_t('A')][2], 13);
        EXPECT_EQ(font.glyphs[0xFF], nullptr);
        // Counted from the end of the font: 3 bytes of end code and tail, 3 for the record of code
        // 04h, then the 9 bytes of 'l', which are its header and 6 bitmap bytes.
        EXPECT_EQ(std::memcmp(font.glyphs[uint8_t('l')],
                              font_bytes.data() + font_bytes.size() - 3 - 3 - 9, 9),
                  0);
        FreeFont(&font);
        // FreeFont also clears the pointers, so no entry is left pointing at released memory.
        for (int code = 0; code < 256; ++code) EXPECT_EQ(font.glyphs[code], nullptr);
        return 0;
    });
}

TEST(Font, LoadAndFreeGiveEveryCopyBack) {
    const std::vector<uint8_t> font_bytes = TestFont();
    RunTestProgram([&] {
        // Small enough to reveal a partial leak as well: losing only the replaced 'A', a record of
        // 12 bytes, would cost 6,000 bytes over 500 rounds.
        DosSetHeapLimit(4096);
        Font font;
        for (int round = 0; round < 500; ++round) {
            LoadFont(font_bytes.data(), &font);
            FreeFont(&font);
        }
        LoadFont(font_bytes.data(), &font);
        // A load after all the rounds must still find room for every glyph: 'A' and 'M' give 15,
        // 'i' and 'l' give 6 and code 04h gives 149.
        EXPECT_EQ(TextWidth("AMil\x04", &font), 15 + 6 + 149);
        FreeFont(&font);
        return 0;
    });
}

TEST(Font, GlyphsThatCannotBeCopiedAreLeftOut) {
    const std::vector<uint8_t> font_bytes = TestFont();
    RunTestProgram([&] {
        DosSetHeapLimit(0);
        Font font;
        LoadFont(font_bytes.data(), &font);
        // The height is set even when no glyph can be copied.
        EXPECT_EQ(font.height, 7);
        for (int code = 0; code < 256; ++code) EXPECT_EQ(font.glyphs[code], nullptr);
        EXPECT_EQ(TextWidth("AM", &font), 0);
        // Nothing is checked after this call; drawing and then freeing a font without glyphs only
        // have to return.
        DrawText(0, 0, "AM", 1, 2, &font, 1);
        FreeFont(&font);
        return 0;
    });
}

TEST(Text, WidthSumsTheGlyphsAndCountsNothingForMissingOnes) {
    const std::vector<uint8_t> font_bytes = TestFont();
    RunTestProgram([&] {
        LoadFont(font_bytes.data(), &GlobalFont);
        struct Case {
            const char* text;
            uint16_t width;
        };
        // A code without a glyph adds nothing, so "A?M" is as wide as "AM". The last case needs
        // its character taken as unsigned, since a signed FFh would index before the table.
        for (const Case& c : {Case{"AM", 15}, Case{"", 0}, Case{"xyz?", 0}, Case{"A?M", 15},
                              Case{"il", 6}, Case{"\x04", 149}, Case{"\xFF", 0}}) {
            EXPECT_EQ(TextWidth(c.text, &GlobalFont), c.width) << c.text;
        }
        FreeFont(&GlobalFont);
        return 0;
    });
}

TEST(Text, GlyphsStandEdgeToEdgeAndLeaveTheBackgroundWhereTheirBitsAreZero) {
    const std::vector<uint8_t> font_bytes = TestFont();
    RunTestProgram([&] {
        LoadFont(font_bytes.data(), &GlobalFont);
        // The background is 9 so that it differs from both drawing colours, 15 for the body and 8
        // for the shading.
        std::memset(FrameBuffer(), 9, kScreenWidth * kScreenHeight);
        DrawText(10, 20, "i?l", 15, 8, &GlobalFont, 1);
        EXPECT_EQ(ScreenPixel(10, 20), 15);
        for (int y = 20; y < 27; ++y) {
            // 'i' covers columns 10 to 12 and '?' takes no room, so the left column of 'l' falls
            // on 13.
            EXPECT_EQ(ScreenPixel(13, y), 8) << y;
            EXPECT_EQ(ScreenPixel(14, y), 9) << y;
            EXPECT_EQ(ScreenPixel(12, y), 9) << y;
        }
        EXPECT_EQ(ScreenPixel(11, 20), 9);
        EXPECT_EQ(ScreenPixel(10, 21), 9);
        // Row 27 is the first below a glyph of height 7 drawn at row 20.
        EXPECT_EQ(ScreenPixel(13, 27), 9);
        // Wider spacing moves each following glyph by spacing - 1 more.
        DrawText(10, 40, "il", 15, 8, &GlobalFont, 4);
        // 'l' starts at 10 + 3 + 3 = 16, and column 13, where it stood with spacing 1, stays
        // background.
        EXPECT_EQ(ScreenPixel(16, 40), 8);
        EXPECT_EQ(ScreenPixel(13, 40), 9);
        // A glyph without bitmap bytes draws nothing but takes its width.
        std::memset(FrameBuffer(), 9, kScreenWidth * kScreenHeight);
        DrawText(0, 60, "\x04i", 15, 8, &GlobalFont, 1);
        EXPECT_EQ(ScreenPixel(149, 60), 15);
        int changed = 0;
        for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) changed += FrameBuffer()[i] != 9;
        // The one changed pixel is the dot of 'i' at column 149, so code 04h has drawn nothing.
        EXPECT_EQ(changed, 1);
        FreeFont(&GlobalFont);
        return 0;
    });
}

// A text clipped to a place is the same text up to its last column and nothing beyond, also
// where the edge cuts a glyph in two.
TEST(Text, ClippedTextStopsAtItsLastColumn) {
    const std::vector<uint8_t> font_bytes = TestFont();
    RunTestProgram([&] {
        LoadFont(font_bytes.data(), &GlobalFont);
        // The first 'A' covers columns 10 to 16 and the second 17 to 23, so column 20 is the
        // fourth of the second one.
        const int16_t lastX = 10 + 7 + 3;  // inside the second 'A'
        std::vector<uint8_t> whole(kScreenWidth * kScreenHeight), clipped(whole.size());
        std::memset(FrameBuffer(), 9, whole.size());
        DrawText(10, 20, "AAAA\x04M", 15, 8, &GlobalFont, 1);
        std::memcpy(whole.data(), FrameBuffer(), whole.size());
        // The screen is cleared again so that nothing of the whole text is left to pass for
        // clipped output.
        std::memset(FrameBuffer(), 9, whole.size());
        DrawTextUpTo(10, 20, "AAAA\x04M", 15, 8, &GlobalFont, 1, lastX);
        std::memcpy(clipped.data(), FrameBuffer(), whole.size());
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                const size_t i = size_t(y) * kScreenWidth + x;
                EXPECT_EQ(clipped[i], x <= lastX ? whole[i] : 9) << x << "," << y;
            }
        }
        // The 'A' is solid, so its body colour must reach the last column itself. The comparison
        // above would also hold if both pictures were blank there.
        EXPECT_EQ(clipped[20 * kScreenWidth + lastX], 15);
        FreeFont(&GlobalFont);
        return 0;
    });
}

TEST(Font, TheBuiltInFontHasItsWidths) {
    RunTestProgram([] {
        LoadFont(BuiltInFont, &GlobalFont);
        EXPECT_EQ(GlobalFont.height, 7);
        EXPECT_NE(GlobalFont.glyphs[uint8_t(' ')], nullptr);
        EXPECT_EQ(GlobalFont.glyphs[0xFF], nullptr);
        int codes = 0;
        for (int code = 0; code < 256; ++code) codes += GlobalFont.glyphs[code] != nullptr;
        EXPECT_EQ(codes, 103);
        struct Case {
            const char* text;
            uint16_t width;
        };
        // The sums show how the widths are made up: "Kill" is 7 for the 'K' and 3 for each of the
        // other three letters.
        for (const Case& c :
             {Case{" ", 3}, Case{"AM", 15}, Case{"il", 6}, Case{"m", 9}, Case{"W", 8},
              Case{"0123456789", 6 * 9 + 5}, Case{"\xA0", 6}, Case{"\xA1", 4}, Case{"\xA5", 8},
              Case{"\x04", 149}, Case{"\xD6", 0}, Case{"Kill", 7 + 3 * 3}}) {
            EXPECT_EQ(TextWidth(c.text, &GlobalFont), c.width) << c.text;
        }
        // Every glyph with bitmap bytes carries them all.
        for (int code = 0; code < 256; ++code) {
            const uint8_t* glyph = GlobalFont.glyphs[code];
            // Code 04h is skipped because it has a width but no bitmap bytes.
            if (glyph == nullptr || code == 0x04) continue;
            // Seven rows of two-bit pixels, rounded up to whole bytes: a width of 3 gives 21
            // pixels and 6 bytes.
            EXPECT_EQ(glyph[2], (glyph[1] * 7 + 3) / 4) << code;
        }
        FreeFont(&GlobalFont);
        return 0;
    });
}

// A picture whose row r holds the value r + 1 in every column.
std::vector<uint8_t> RowPicture(int width, int height) {
    std::vector<uint8_t> pixels(size_t(width) * height);
    // Counting from 1 keeps 0 free to mean a cleared row. The value must fit a byte, so a height
    // above 255 would repeat values.
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) pixels[size_t(r) * width + c] = uint8_t(r + 1);
    }
    return pixels;
}

std::vector<uint8_t> Rows(const std::vector<uint8_t>& pixels, int width) {
    std::vector<uint8_t> rows;
    // Only the first column is sampled, so a test that needs whole rows has to compare the other
    // columns itself.
    for (size_t i = 0; i < pixels.size(); i += width) rows.push_back(pixels[i]);
    return rows;
}

TEST(Tilt, QuarterAndHalfTurnsOfAnEightRowPicture) {
    // Each entry is the source row shown in a destination row, plus 1; 0 is a cleared row.
    struct Case {
        uint8_t angle;
        std::vector<uint8_t> rows;
    };
    // A full turn is 72 steps of 5 degrees, so 72 and 144 look like 0. At the quarter turns, 18
    // and 54, only the two middle rows are left. At the half turn, 36, the rows around them change
    // sides: row 0 shows value 7, which is source row 6, while rows 3 and 4 keep their own.
    const std::vector<Case> cases = {
        {0, {0, 2, 3, 4, 5, 6, 7, 0}},   {72, {0, 2, 3, 4, 5, 6, 7, 0}},
        {144, {0, 2, 3, 4, 5, 6, 7, 0}}, {18, {0, 0, 0, 4, 5, 0, 0, 0}},
        {36, {7, 6, 5, 4, 5, 4, 3, 2}},  {54, {0, 0, 0, 4, 5, 0, 0, 0}},
    };
    std::vector<uint8_t> source = RowPicture(3, 8);
    for (const Case& c : cases) {
        // The filler differs from 0 and from every row value, so a 0 in the result is a row that
        // TiltPicture cleared itself.
        std::vector<uint8_t> destination(source.size(), 0xCC);
        TiltPicture(source.data(), destination.data(), 3, 8, c.angle);
        EXPECT_EQ(Rows(destination, 3), c.rows) << int(c.angle);
        for (size_t i = 0; i < destination.size(); i += 3) {
            EXPECT_EQ(destination[i], destination[i + 2]) << "whole rows, angle " << int(c.angle);
        }
    }
}

TEST(Tilt, SmallerFactorsSqueezeTowardsTheMiddle) {
    // Angle 6 is 30 degrees: k = 111, so the outer rows move in.
    std::vector<uint8_t> source = RowPicture(2, 10);
    std::vector<uint8_t> destination(source.size());
    // The middle rows 4 and 5 keep their places. Source rows 3 and 6, with the values 4 and 7,
    // find no row of their own in the smaller picture and disappear, and the outermost rows 0 and
    // 9 are not shown either.
    TiltPicture(source.data(), destination.data(), 2, 10, 6);
    // n = 4: d = 3, rows 1 and 8 land on rows 2 and 7; n = 3: d = 2, rows 2 and 7 on 3 and 6.
    EXPECT_EQ(Rows(destination, 2), (std::vector<uint8_t>{0, 0, 2, 3, 5, 6, 8, 9, 0, 0}));
}

TEST(Tilt, EveryAngleStaysInsideTheDestination) {
    // Covers odd and even heights, those too small to have rows outside the middle, and nearly the
    // full screen.
    for (int height : {1, 2, 3, 7, 8, 199, 200}) {
        std::vector<uint8_t> source = RowPicture(5, height);
        for (int angle = 0; angle < 256; ++angle) {
            // One guard row of 5 bytes stands before the picture and one after it. For height 1
            // that is 15 bytes, of which only bytes 5 to 9 may be written.
            std::vector<uint8_t> guarded(size_t(5) * (height + 2), 0xEE);
            TiltPicture(source.data(), guarded.data() + 5, 5, uint16_t(height), uint8_t(angle));
            for (int i = 0; i < 5; ++i) {
                // Stops at the first overwritten guard byte, where EXPECT could repeat the failure
                // for hundreds of angles.
                ASSERT_EQ(guarded[i], 0xEE) << height << " " << angle;
                ASSERT_EQ(guarded[guarded.size() - 1 - i], 0xEE) << height << " " << angle;
            }
        }
    }
}

}  // namespace
