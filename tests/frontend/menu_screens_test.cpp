// SPDX-License-Identifier: GPL-2.0-or-later
// The menu's fields, the height gauge and the high-score display.
#include "frontend/menu_screens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/frame_buffer.h"
#include "gfx/text.h"
#include "gfx/video.h"
#include "tests/frontend/menu_fixture.h"
#include "tests/support/program_start.h"

namespace {

using MenuScreensTest = FrontendTest;

// The tests here call the drawing functions directly, so the screen and the menu background are
// all they need and the menu loop never runs. It must be called inside RunTestProgram, before the
// first field is drawn.
void Prepare() {
    StartScreen();
    DrawMenuBackground();
}

// Which colours a rectangle holds.
std::vector<bool> Colours(int x1, int y1, int x2, int y2) {
    // One flag for each possible 8-bit pixel value, so any pixel is a valid index. The result
    // tells only whether a colour occurs, not where, so callers choose rectangles in which just
    // one piece of text can supply it.
    std::vector<bool> used(256, false);
    for (uint8_t pixel : ScreenRect(x1, y1, x2, y2)) used[pixel] = true;
    return used;
}

}  // namespace

TEST(MenuScreens, HeadingsNameTheBestFiveOfEachKind) {
    const char* expected[] = {"The best five killers", "The best five peaceful players",
                              "The best five task players"};
    for (GameMode mode = 0; mode < kGameModeCount; ++mode) {
        char heading[kHeadingSize];
        BuildHighScoreHeading(mode, heading);
        EXPECT_EQ(std::string(heading), expected[mode]);
    }
    // This is the longest of the three headings. With its terminating zero it takes 31 bytes of
    // the buffer that BuildHighScoreHeading fills.
    EXPECT_EQ(std::strlen(expected[1]), 30u);
}

TEST_F(MenuScreensTest, TheGaugeFillsFromTheBottomOneRowPerLine) {
    RunTestProgram([] {
        Prepare();
        // The gauge has 23 rows, 100 to 122, so 0 and 23 are its empty and full states. Going from
        // 23 down to 5 shows that a lower height also clears the rows filled before.
        for (uint8_t height : std::initializer_list<uint8_t>{0, 1, 12, 23, 5}) {
            SCOPED_TRACE(int(height));
            ShowHeightGauge(height);
            for (int y = 100; y <= 122; ++y) {
                // Height 5 gives y > 117, so rows 118 to 122 are filled (40) and rows 100 to 117
                // are empty (16). Height 0 gives y > 122, which no row meets.
                const uint8_t expected = y > 122 - height ? 40 : 16;
                for (uint8_t pixel : ScreenRect(191, y, 203, y)) EXPECT_EQ(pixel, expected) << y;
            }
            // Nothing below the gauge.
            for (uint8_t pixel : ScreenRect(191, 123, 203, 123)) EXPECT_NE(pixel, 40);
        }
        return 0;
    });
}

TEST_F(MenuScreensTest, TheHighlightedRowIsLightRedAndItsCountsDarkGrey) {
    ScoreFile image;
    SetDefaultScoreFile(image);
    image.tables[1].rows[0] = ScoreRow("Ann", 354493, 2, 80);
    image.tables[1].rows[1] = ScoreRow("Bo", -1500, 0, 1);
    RunTestProgram([&] {
        Prepare();
        // 5 and 255 match neither of the two rows checked, so both must show their normal colours.
        // As each pass draws over the last one, a row that was lit must also lose its light red
        // again.
        for (uint8_t highlight : std::initializer_list<uint8_t>{0, 1, 5, 255}) {
            SCOPED_TRACE(int(highlight));
            DrawHighScores(image, 1, highlight);
            for (int row = 0; row < 2; ++row) {
                const bool lit = row == highlight;
                // Rows are 28 pixels apart, with the counts ten pixels below the name and score.
                // Row 1 thus has its name at y 78 to 84 and its counts at y 88 to 94.
                const std::vector<bool> name = Colours(10, 50 + 28 * row, 60, 56 + 28 * row);
                const std::vector<bool> score = Colours(150, 50 + 28 * row, 200, 56 + 28 * row);
                const std::vector<bool> counts = Colours(1, 60 + 28 * row, 200, 66 + 28 * row);
                EXPECT_EQ(name[12], lit);
                // An unlit name has a colour of its own in each row, 44 plus the row index. The
                // tests below rely on the same rule when they look for 46 in row 2 and 47 in row
                // 3.
                EXPECT_EQ(name[44 + row], !lit);
                EXPECT_EQ(score[12], lit);
                EXPECT_EQ(counts[8], lit);
                EXPECT_EQ(counts[29], !lit);
            }
        }
        return 0;
    });
}

TEST_F(MenuScreensTest, ScoresEndAtTheRightEdgeWithTheirSign) {
    ScoreFile image;
    SetDefaultScoreFile(image);
    image.tables[0].rows[3] = ScoreRow("Neg", -1500);
    RunTestProgram([&] {
        Prepare();
        DrawHighScores(image, 0, 255);
        // "-1500" ends at x 199: nothing of the row's text right of it, and its minus sign
        // stands where the text's width puts it.
        const int16_t width = int16_t(TextWidth("-1500", &GlobalFont));
        const std::vector<bool> right = Colours(200, 134, 208, 140);
        EXPECT_FALSE(right[47]);
        const std::vector<bool> text = Colours(200 - width, 134, 199, 140);
        EXPECT_TRUE(text[47]);
        // The sign is what the full text has in front of its digits. If the two texts were 30 and
        // 24 pixels wide, it would have to show in columns 170 to 175.
        const int16_t digits = int16_t(TextWidth("1500", &GlobalFont));
        EXPECT_TRUE(Colours(200 - width, 134, 199 - digits, 140)[47]) << "no minus sign";
        return 0;
    });
}

TEST_F(MenuScreensTest, ANameWiderThanItsRowIsCutBeforeTheScore) {
    // 39 'W's run far past the score.
    ScoreFile wide;
    SetDefaultScoreFile(wide);
    wide.tables[0].rows[2] = ScoreRow(std::string(39, 'W').c_str(), 123456);
    // The copy differs only in its empty name, so any difference between the two drawings comes
    // from the name.
    ScoreFile nameless = wide;
    nameless.tables[0].rows[2].name[0] = '\0';
    RunTestProgram([&] {
        Prepare();
        const int16_t score_x = int16_t(200 - TextWidth("123456", &GlobalFont));
        const int y = 50 + 28 * 2;
        DrawHighScores(nameless, 0, 255);
        // The pixels are copied before the second drawing replaces them. The rectangle starts one
        // column left of the score and reaches two rows above and below its seven text rows, so a
        // stray part of a 'W' there would be noticed.
        const std::vector<uint8_t> without = ScreenRect(score_x - 1, y - 2, 208, y + 9);
        DrawHighScores(wide, 0, 255);
        // The score's column and the blank one before it are as without a name...
        EXPECT_EQ(ScreenRect(score_x - 1, y - 2, 208, y + 9), without);
        // ...and the name fills the row up to there.
        EXPECT_TRUE(Colours(score_x - 8, y, score_x - 2, y + 6)[46]);
        return 0;
    });
}

TEST_F(MenuScreensTest, TaskModeShowsWhatAsItsLevel) {
    RunTestProgram([] {
        Prepare();
        ShowLevelChoice(kTaskLevelIndex);
        const std::vector<uint8_t> shown = ScreenRect(69, 113, 148, 122);
        // The field is read first, because the expected picture is then painted by hand over the
        // same pixels: a fill in colour 7 and the text centred on x 109.
        FillRect(69, 113, 148, 122, 7);
        const int16_t x = int16_t(109 - TextWidth("What...?", &GlobalFont) / 2);
        DrawText(x, 115, "What...?", 15, 8, &GlobalFont, 1);
        EXPECT_EQ(ScreenRect(69, 113, 148, 122), shown);
        return 0;
    });
}
