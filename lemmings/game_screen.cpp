// SPDX-License-Identifier: GPL-2.0-or-later
#include "lemmings/game_screen.h"

#include <charconv>

#include "assets/palette.h"
#include "assets/pictures.h"
#include "gfx/frame_buffer.h"
#include "gfx/text.h"
#include "lemmings/animation_tick.h"
#include "lemmings/lemmings.h"
#include "runtime/dos_bios.h"

// Paints the playing screen in two stages. DrawGameScreen has to run first, because its boxes
// paint over the whole panel and the well; after it, each Show function clears its own field and
// draws the new value there, so it can be called again whenever the value changes. The numbers of
// the status panel go through FormatNumber and then ShowRightAligned. Values come in as arguments,
// except that the gauge reads the shared LemmingCount. CurtainWell paints over the well cell by
// cell, waiting as it goes.
const char* const LevelNames[kLevelNameCount] = {
    "The Easiest", "Very Easy",   "Children's", "Very Simple", "Still Simple", "Normal",
    "Bit Harder",  "More Harder", "Superman's", "God Mode",    "What...?",
};

namespace {

// Colours of the screen's parts.
constexpr uint8_t kTombstoneGrey = RampGrey(9);
constexpr uint8_t kCurtainFrame = RampGrey(11);
constexpr uint8_t kCurtainFace = RampGrey(12);
constexpr uint8_t kGaugeRed = kHueRed;

// Value texts end at x 106: they start at this edge minus their width.
constexpr int16_t kValueRightEdge = 107;

// Long enough for any signed 32-bit number and its NUL.
struct NumberText {
    // The longest value, -2147483648, takes 11 characters, which leaves the twelfth for the NUL.
    char text[12];
};

// std::to_chars writes no NUL of its own. The array starts out zeroed and its last byte is
// withheld from the conversion, so the text is ended at every length.
NumberText FormatNumber(int32_t value) {
    NumberText number = {};
    std::to_chars(number.text, number.text + sizeof number.text - 1, value);
    return number;
}

uint16_t Width(const char* text) {
    return TextWidth(text, &GlobalFont);
}

void Text(int16_t x, int16_t y, const char* text, uint8_t colour1, uint8_t colour2,
          int16_t spacing) {
    DrawText(x, y, text, colour1, colour2, &GlobalFont, spacing);
}

// Clears a value field and writes its text right-aligned at the panel's value edge.
void ShowRightAligned(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t background, int16_t y,
                      const char* text, uint8_t shadow) {
    // Only x1..x2 is cleared, so a text must be no wider than kValueRightEdge - x1; a wider one
    // would start left of the field and leave pixels behind at the next update. For the level
    // field, which starts at 44, that is 63 pixels.
    FillRect(x1, y1, x2, y2, background);
    Text(int16_t(kValueRightEdge - Width(text)), y, text, kColourWhite, shadow, 1);
}

void DrawBoxes() {
    FillRect(1, 1, 208, 192, kColourLightGrey);
    FillRect(kWellLeft, 0, kWellRight, kWellBottom, kColourBlack);
    DrawVLine(kWellLeft - 1, 0, kWellBottom + 1, kColourDarkGrey);
    DrawHLine(kWellLeft, kWellBottom + 1, kWellRight, kColourWhite);
    DrawVLine(kWellRight + 1, 0, kWellBottom + 1, kColourWhite);

    // Each box is made of overlapping rectangles, every later one leaving a line of the one before
    // it in view. Here dark grey stays in column 4 and row 34, white in column 45 and row 66, and
    // black fills the inside, so the order of the fills matters.
    FillRect(4, 34, 45, 66, kColourDarkGrey);  // next box
    FillRect(5, 35, 45, 66, kColourWhite);
    FillRect(5, 35, 44, 65, kColourBlack);
    FillRect(4, 2, 110, 32, kColourDarkGrey);  // score box
    FillRect(5, 3, 109, 32, kColourWhite);
    FillRect(5, 3, 109, 31, kColourLightGrey);
    FillRect(4, 68, 110, 139, kColourDarkGrey);  // stats box
    FillRect(5, 69, 110, 139, kColourWhite);
    FillRect(5, 69, 109, 138, kColourBlack);
    // White goes first here and dark grey second, the other way round from the boxes above, which
    // swaps the light and dark edges.
    FillRect(4, 141, 110, 192, kColourWhite);  // help box
    FillRect(5, 142, 110, 192, kColourDarkGrey);
    FillRect(5, 142, 109, 191, kColourLightGrey);
}

void DrawLabels() {
    DrawPicture(6, 143, kTransparent, HelpPicture);
    Text(7, 5, "Score :", kColourYellow, kColourBlack, 1);
    Text(7, 14, "Lines  :", kColourYellow, kColourBlack, 1);
    Text(7, 23, "Level  :", kColourYellow, kColourBlack, 1);
    Text(52, 152, "Move piece", kColourWhite, kColourBlack, 1);
    Text(52, 162, "Drop piece", kColourWhite, kColourBlack, 1);
    Text(52, 172, "Rotate", kColourWhite, kColourBlack, 1);
    Text(52, 182, "Quit game", kColourWhite, kColourBlack, 1);
    DrawPicture(47, 34, kTransparent, NextSignPicture);
}

void DrawTaskPanel() {
    // A non-zero frame sets the walker going in the animation tick. The labels below stand inside
    // the statistics box, so Task mode values and piece bars cannot both be shown.
    PanelWalkerFrame = 1;
    Text(55, 87, "1", kColourYellow, kColourBlue, 0);
    Text(55, 97, "2", kColourYellow, kColourBlue, 0);
    Text(55, 107, "3", kColourYellow, kColourBlue, 0);
    Text(55, 117, "4", kColourYellow, kColourBlue, 0);
    Text(8, 74, "Lives", kColourYellow, kColourBlue, 1);
    Text(8, 86, "Quota", kColourYellow, kColourBlue, 1);
    Text(8, 128, "Cubes left", kColourYellow, kColourBlue, 1);
}

// The thermometer tube of the side panel.
constexpr int16_t kGaugeLeft = 220, kGaugeRight = 223, kGaugeTop = 13, kGaugeBottom = 114;
constexpr int16_t kGaugeSpan = kGaugeBottom - kGaugeTop;  // 101

// Bar k of the statistics box covers rows 69 + 10k .. 78 + 10k.
constexpr int16_t kStatsLeft = 5, kStatsRight = 109, kStatsTop = 69, kBarPitch = 10;
// This is kStatsRight - kStatsLeft, so a full bar ends exactly on x 109. Being 32 bits wide, it
// also keeps count * width from overflowing 16 bits.
constexpr uint32_t kBarFullWidth = 104;

}  // namespace

void DrawGameScreen(GameMode mode) {
    DrawBoxes();
    DrawLabels();
    if (mode == kGameTask) DrawTaskPanel();
}

void ShowScore(int32_t score) {
    // The temporary NumberText lives until the whole call has ended, so passing a pointer into it
    // is valid.
    ShowRightAligned(47, 5, 107, 12, kColourLightGrey, 5, FormatNumber(score).text,
                     kColourDarkGrey);
}

void ShowLines(uint16_t lines) {
    ShowRightAligned(47, 14, 107, 21, kColourLightGrey, 14, FormatNumber(lines).text,
                     kColourDarkGrey);
}

void ShowLevel(uint8_t level, GameMode mode, uint8_t taskNumber) {
    // The number is formatted in every mode so that `text` can point into a local that outlives
    // the drawing. `level` is used as an index only outside Task mode and must then be below
    // kLevelNameCount.
    const NumberText task = FormatNumber(taskNumber);
    const char* text = mode == kGameTask ? task.text : LevelNames[level];
    ShowRightAligned(44, 23, 107, 31, kColourLightGrey, 23, text, kColourDarkGrey);
}

void ShowDeadLemmings(uint16_t count) {
    const NumberText number = FormatNumber(count);
    FillRect(260, 154, 293, 166, kTombstoneGrey);
    // Centres the number on x 276, the middle of the cleared field: a text 13 pixels wide starts
    // at 270.
    Text(int16_t(276 - Width(number.text) / 2), 158, number.text, kColourWhite, kColourDarkGrey, 1);
}

void ShowLemmingGauge() {
    const int16_t n = LemmingCount;
    if (n != kMaxLemmings) {
        // Both divisions round down, which makes the two parts meet without a gap or an overlap
        // for 1 to 19 lemmings. With 5 out, the empty part ends at 13 + 75 = 88 and the red starts
        // at 114 - 25 = 89.
        const int16_t emptyBottom = int16_t(kGaugeTop + (kMaxLemmings - n) * kGaugeSpan / 20);
        FillRect(kGaugeLeft, kGaugeTop, kGaugeRight, emptyBottom, kRampBlack);
    }
    // Without this test an empty gauge would still get one red row, at kGaugeBottom.
    if (n != 0) {
        const int16_t redTop = int16_t(kGaugeBottom - n * kGaugeSpan / 20);
        FillRect(kGaugeLeft, redTop, kGaugeRight, kGaugeBottom, kGaugeRed);
    }
}

void ShowPieceStats(uint8_t kind, uint16_t count, uint16_t divisor) {
    const int16_t top = int16_t(kStatsTop + kBarPitch * kind);
    const int16_t bottom = int16_t(top + kBarPitch - 1);
    FillRect(kStatsLeft, top, kStatsRight, bottom, kColourBlack);
    if (count == 0 || divisor == 0) return;
    // A count of 5 with a divisor of 10 gives w = 52: the border runs from x 5 to 57 and the
    // brighter or darker inside from 6 to 56. The count must not exceed the divisor, or the bar
    // leaves its box.
    const int16_t w = int16_t(uint32_t{count} * kBarFullWidth / divisor);
    FillRect(kStatsLeft, top, int16_t(kStatsLeft + w), bottom, uint8_t(kind + 1));
    FillRect(kStatsLeft + 1, top + 1, int16_t(kStatsLeft - 1 + w), bottom - 1, uint8_t(kind + 9));
}

void ShowAllPieceStats(const PieceStats& stats) {
    for (uint8_t kind = 0; kind < kPieceKinds; ++kind) {
        // The added 1 keeps the divisor from being 0 before the first lock, and keeps the longest
        // bar just short of full width: a highest count of 9 gives 9 * 104 / 10 = 93.
        ShowPieceStats(kind, stats.counts[kind], uint16_t(stats.highest + 1));
    }
}

void ShowLives(uint8_t lives) {
    ShowRightAligned(84, 74, 107, 80, kColourBlack, 74, FormatNumber(lives).text, kColourRed);
}

void ShowCubesLeft(uint8_t cubes) {
    ShowRightAligned(84, 128, 107, 136, kColourBlack, 128, FormatNumber(cubes).text, kColourRed);
}

// `counts` must point to at least four bytes. The rows, 10 pixels apart from y 87, line up with
// the labels 1 to 4 of DrawTaskPanel.
void ShowQuota(const uint8_t* counts) {
    FillRect(84, 87, 107, 125, kColourBlack);
    for (uint8_t i = 0; i < 4; ++i) {
        const NumberText number = FormatNumber(counts[i]);
        Text(int16_t(kValueRightEdge - Width(number.text)), int16_t(87 + 10 * i), number.text,
             kColourWhite, kColourRed, 1);
    }
}

void CurtainWell() {
    for (uint8_t pass = 0; pass < kWellColumns; ++pass) {
        for (uint8_t row = 0; row < kWellRows; ++row) {
            // Each pass takes one cell from every row, one column further right per row and
            // wrapping at the wall. As `pass` runs through all the columns, every cell is covered
            // exactly once.
            const uint8_t column = uint8_t((pass + row) % kWellColumns);
            const int16_t x = int16_t(kWellLeft + kCellWidth * column);
            const int16_t y = int16_t(kCellHeight * row);
            FillRect(x, y, x + kCellWidth - 1, y + kCellHeight - 1, kCurtainFrame);
            FillRect(x + 1, y + 1, x + kCellWidth - 2, y + kCellHeight - 2, kCurtainFace);
            DelayMs(2);
        }
    }
}
