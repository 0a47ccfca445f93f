// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontend/menu_screens.h"

#include <algorithm>
#include <cstdio>

#include "assets/palette.h"
#include "assets/pictures.h"
#include "game/playfield.h"
#include "game/random.h"
#include "gfx/frame_buffer.h"
#include "gfx/text.h"
#include "lemmings/game_screen.h"

// Paints the menu and the high-score display at fixed pixel positions that match the panel
// pictures. DrawMenuBackground lays the frame and side panel; DrawMenuPanel and DrawHighScores
// each paint over the left panel, so either can replace the other. DrawMenuPanel leaves the mode,
// level and height fields to the three Show functions, which must follow it and can also redraw
// one field alone. The code keeps no state of its own between calls, but its text needs GlobalFont
// loaded first.
const char* const kGameModeNames[kGameModeCount] = {"Kill", "Alive", "Task"};

namespace {

constexpr uint8_t kFirstRowColour = kHueYellow;  // rows 0..4 in 44..48, yellow to green

constexpr int16_t kSpacing = 1;
constexpr uint8_t kLemmingPictureCount = 16;
// One more than kNameX (7), so a name 40 wide, in columns 7..46, has its cursor at 48 and column
// 47 between them.
constexpr int16_t kCursorGap = 8;  // from the name field's left edge to the cursor, past the name

// The field of the chosen mode, level and the height gauge, inside the panel picture.
constexpr int16_t kChoiceY = 115;
constexpr int16_t kModeCentre = 27;
constexpr int16_t kLevelCentre = 109;
constexpr int16_t kGaugeLeft = 191;
constexpr int16_t kGaugeRight = 203;
constexpr int16_t kGaugeTop = 100;
// Rows 100..122 make 23, one for each step of height.
constexpr int16_t kGaugeBottom = 122;

// The best player of each kind of game, beside the podium's labels.
constexpr int16_t kBestNameX = 34;
constexpr int16_t kBestNameY = 159;
constexpr int16_t kBestNameStep = 11;

// The high-score display.
constexpr int16_t kHeadingCentre = 106;
constexpr int16_t kHeadingY = 30;
constexpr int16_t kRowNameX = 10;
constexpr int16_t kRowRight = 200;
constexpr int16_t kNameScoreGap = 2;  // the last name column is this far left of the score
constexpr int16_t kRowY = 50;
constexpr int16_t kRowCountsY = 60;
// The five names stand at y 50, 78, 106, 134 and 162, with the counts ten pixels lower, the last
// at 172.
constexpr int16_t kRowStep = 28;

const char* const kHeadingWords[kGameModeCount] = {"killers", "peaceful players", "task players"};
constexpr char kHeadingStart[] = "The best five ";

void DrawCentred(int16_t centre, int16_t y, const char* text, uint8_t colour1, uint8_t colour2) {
    const int16_t x = int16_t(centre - TextWidth(text, &GlobalFont) / 2);
    DrawText(x, y, text, colour1, colour2, &GlobalFont, kSpacing);
}

void DrawRightAligned(int16_t right, int16_t y, const char* text, uint8_t colour1,
                      uint8_t colour2) {
    const int16_t x = int16_t(right - TextWidth(text, &GlobalFont));
    DrawText(x, y, text, colour1, colour2, &GlobalFont, kSpacing);
}

void DrawTableRow(ScoreEntry& row, uint8_t index, bool highlighted) {
    const uint8_t body = highlighted ? kColourLightRed : uint8_t(kFirstRowColour + index);
    const uint8_t counts = highlighted ? kColourDarkGrey : RampGrey(13);
    const int16_t y = int16_t(kRowY + kRowStep * index);
    char text[48];
    std::snprintf(text, sizeof text, "%ld", long{ReadScore(row)});
    // A name as wide as the row is cut a blank column before its score, so both stay legible.
    const int16_t scoreX = int16_t(kRowRight - TextWidth(text, &GlobalFont));
    // A score 30 pixels wide starts at 170, so the name may reach column 168 and 169 stays blank.
    const int16_t nameRight = std::min(kTableNamesRight, int16_t(scoreX - kNameScoreGap));
    DrawTextUpTo(kRowNameX, y, row.name, body, 0, &GlobalFont, kSpacing, nameRight);
    DrawRightAligned(kRowRight, y, text, body, 0);
    // The counts print as signed 16-bit numbers. At their longest, -32768 twice, the line has 38
    // characters and fits the 48 of `text`.
    std::snprintf(text, sizeof text, "%d killed lemmings , %d lines.", int{int16_t(row.killed)},
                  int{int16_t(row.lines)});
    DrawRightAligned(kRowRight, int16_t(kRowCountsY + kRowStep * index), text, counts,
                     kColourLightGrey);
}

}  // namespace

void BuildHighScoreHeading(GameMode mode, char* heading) {
    // The longest heading, "The best five peaceful players", has 30 characters and with its
    // terminator fills the 31 bytes exactly. A longer word needs a larger kHeadingSize or snprintf
    // cuts it.
    std::snprintf(heading, kHeadingSize, "%s%s", kHeadingStart, kHeadingWords[mode]);
}

void DrawMenuBackground() {
    // Each rectangle leaves one pixel of the one before: white at the top and left, dark grey at
    // the right and bottom, which makes the screen look raised.
    FillRect(0, 0, 319, 199, kColourWhite);
    FillRect(1, 1, 319, 199, kColourDarkGrey);
    FillRect(1, 1, 318, 198, kColourLightGrey);
    DrawSilhouette(14, 194, RampGrey(1), CreditsPicture);
    // One column left of the first copy, whose right edges stay visible and give the letters
    // relief.
    DrawSilhouette(13, 194, RampGrey(14), CreditsPicture);
    DrawPicture(209, 3, kTransparent, SidePanelPicture);
    FillRect(220, 13, 223, 114, kRampBlack);
}

void DrawName(const char* name) {
    DrawTextUpTo(kNameX, kNameY, name, kColourYellow, kColourLightBlue, &GlobalFont, kSpacing,
                 kNameFieldRight);
}

void DrawNameCursor(uint16_t width) {
    const uint8_t* cursor = LemmingPictures[RandomBelow(kLemmingPictureCount)];
    // Added in 32 bits, so that a very wide name fails the test below instead of wrapping round to
    // a column on the screen.
    const int32_t x = int32_t{width} + kCursorGap;
    // The cursor is drawn whole or left out: a picture 8 wide still fits at x 155, where its last
    // column is 162.
    if (x + PictureWidth(cursor) - 1 > kNameFieldRight) return;
    DrawPicture(int16_t(x), kNameY, kTransparent, cursor);
}

void EraseNameField(int32_t x1, int32_t x2) {
    // Clipping comes before the test for an empty range: 170..180 becomes 170..162 and paints
    // nothing.
    if (x2 > kNameFieldRight) x2 = kNameFieldRight;
    if (x1 > x2) return;
    FillRect(int16_t(x1), kNameY, int16_t(x2), kNameBottom, kNameFieldColour);
}

void DrawMenuPanel(const ScoreFile& file, const char* name) {
    DrawHLine(0, 0, 205, kColourWhite);
    DrawPicture(2, 2, kTransparent, MenuPanelPicture);
    DrawName(name);
    DrawNameCursor(TextWidth(name, &GlobalFont));
    for (uint8_t t = 0; t < kGameModeCount; ++t) {
        DrawTextUpTo(kBestNameX, int16_t(kBestNameY + kBestNameStep * t),
                     file.tables[t].rows[0].name, kColourWhite, kColourDarkGrey, &GlobalFont,
                     kSpacing, kBestNamesRight);
    }
}

void DrawHighScores(ScoreFile& file, GameMode mode, uint8_t highlight) {
    FillRect(1, 1, 208, 192, kColourLightGrey);
    DrawHLine(0, 0, 205, kColourWhite);
    DrawPicture(15, 7, kTransparent, HighScoresTitlePicture);
    char heading[kHeadingSize];
    BuildHighScoreHeading(mode, heading);
    DrawCentred(kHeadingCentre, kHeadingY, heading, RampGrey(13), RampGrey(10));
    for (uint8_t i = 0; i < kTableRows; ++i) {
        // A `highlight` outside 0..4, such as kNoHighlight, matches no row and leaves the table
        // plain.
        DrawTableRow(file.tables[mode].rows[i], i, i == highlight);
    }
}

void ShowModeChoice(GameMode mode) {
    // Cleared first, since a short word would not cover a longer one drawn before it.
    FillRect(8, 113, 46, 122, kColourLightGrey);
    DrawCentred(kModeCentre, kChoiceY, kGameModeNames[mode], kColourWhite, kColourDarkGrey);
}

void ShowLevelChoice(uint8_t index) {
    FillRect(69, 113, 148, 122, kColourLightGrey);
    DrawCentred(kLevelCentre, kChoiceY, LevelNames[index], kColourWhite, kColourDarkGrey);
}

void ShowHeightGauge(uint8_t height) {
    // Height 5 paints 100..117 black and 118..122 red. At the greatest height the black part would
    // end above its top, and at 0 the red part would start below its bottom, so each is then
    // skipped.
    if (height < kHighestStartHeight) {
        FillRect(kGaugeLeft, kGaugeTop, kGaugeRight, int16_t(kGaugeBottom - height), kRampBlack);
    }
    if (height > 0) {
        FillRect(kGaugeLeft, int16_t(kGaugeBottom + 1 - height), kGaugeRight, kGaugeBottom,
                 kHueRed);
    }
}
