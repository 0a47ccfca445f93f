// SPDX-License-Identifier: GPL-2.0-or-later
// The boss screen's text page: its size, the viewer's status line and function-key bar to the
// letter, the list rows in their columns and colours, and the blank tail of the page.
#include "assets/boss_screen.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>

namespace {

// Checks BossTextScreen as a text-mode page in which each cell is a character byte followed by its
// attribute byte. The tests read cells through Character and Attribute, and whole rows through
// Text, whose string indices equal screen columns. Together they cover the 25 visible rows and the
// bytes left over after them.
constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr uint8_t kStatusAttribute = 0x30;
// The high four bits are the background and the low four the foreground: bright cyan on blue here,
// light grey on black for the keys.
constexpr uint8_t kListAttribute = 0x1B;
constexpr uint8_t kKeyAttribute = 0x07;

uint8_t Character(int row, int column) {
    // Row 24, column 79 is cell 1999, so its two bytes are 3998 and 3999.
    return BossTextScreen[2 * (row * kColumns + column)];
}
uint8_t Attribute(int row, int column) {
    return BossTextScreen[2 * (row * kColumns + column) + 1];
}

std::string Text(int row) {
    std::string text;
    for (int column = 0; column < kColumns; ++column) text += char(Character(row, column));
    return text;
}

TEST(BossScreenTest, FillsAFourKilobytePage) {
    // The 80 by 25 cells take 4,000 bytes; the other 96 are the tail checked in the last test.
    EXPECT_EQ(sizeof(BossTextScreen), 4096u);
}

TEST(BossScreenTest, StatusLineInBlackOnCyan) {
    EXPECT_EQ(Text(0),
              "Text View: C:\\...antivir\\virlist.txt    Col 0         122,098 Bytes          9% ");
    for (int column = 0; column < kColumns; ++column) {
        EXPECT_EQ(Attribute(0, column), kStatusAttribute) << column;
    }
}

TEST(BossScreenTest, FunctionKeyBarWithNumbersInGreyAndLabelsInCyan) {
    EXPECT_EQ(Text(24),
              "1Help   2Unwrap 3       4Hex    5       6       7Search 8Viewer 9       10Quit  ");
    for (int column = 0; column < kColumns; ++column) {
        SCOPED_TRACE(column);
        const int slot = column / 8, place = column % 8;
        // Each key has eight columns: one for the digit, six for the label and a grey gap. The
        // tenth starts at column 72 with a two-digit number, so its label colour runs from column
        // 74 to the edge.
        const bool label = slot < 9 ? place >= 1 && place <= 6 : place >= 2;
        EXPECT_EQ(Attribute(24, column), label ? kStatusAttribute : kKeyAttribute);
    }
}

TEST(BossScreenTest, ListRowsFollowTheViewersColumns) {
    for (int row = 1; row <= 23; ++row) {
        SCOPED_TRACE(row);
        const std::string text = Text(row);
        for (int column = 0; column < kColumns; ++column) {
            EXPECT_EQ(Attribute(row, column), kListAttribute) << column;
        }
        const size_t open = text.find('['), close = text.find(']');
        // Stops this test at a row without an opening bracket, since the next check measures from
        // it. A missing closing bracket gives npos, which fails the limit of 27.
        ASSERT_NE(open, std::string::npos);
        EXPECT_TRUE(close > open + 1 && close < 27);
        EXPECT_NE(text[0], ' ');
        EXPECT_EQ(text.substr(27, 8), "Clean-Up");
        for (int mark = 0; mark < 10; ++mark) {
            // The ten marks stand in columns 39, 41 and so on up to 57, with blanks between them;
            // the tail begins at column 58.
            const char ch = text[39 + 2 * mark];
            EXPECT_TRUE(ch == 'x' || ch == '.') << mark;
            if (mark < 9) {
                EXPECT_EQ(text[40 + 2 * mark], ' ');
            }
        }
        const std::string tail = text.substr(58);
        const bool known = tail.find("Varies") != std::string::npos ||
                           tail.find("Overwrites") != std::string::npos ||
                           tail.find("Spawning") != std::string::npos ||
                           tail.find("N/A") != std::string::npos;
        // Without one of the known words, column 60 must hold a digit. The cast keeps codes above
        // 7Fh from reaching isdigit as negative values.
        EXPECT_TRUE(known || std::isdigit(uint8_t(tail[2]))) << tail;
    }
}

TEST(BossScreenTest, TheRestOfThePageIsBlank) {
    // Starts at byte 4000 and steps through 48 cells, each a space in light grey on black.
    for (int i = 2 * kColumns * kRows; i < 4096; i += 2) {
        EXPECT_EQ(BossTextScreen[i], 0x20) << i;
        EXPECT_EQ(BossTextScreen[i + 1], 0x07) << i;
    }
}

}  // namespace
