#include "frontend/menu_screens.h"

#include <cstdio>

#include "assets/pictures.h"
#include "game/playfield.h"
#include "game/random.h"
#include "gfx/frame_buffer.h"
#include "gfx/text.h"
#include "lemmings/game_screen.h"

const char* const GameModeNames[kGameModeCount] = {"Kill", "Alive", "Task"};

namespace {

constexpr uint8_t kWhite = 15;
constexpr uint8_t kDarkGrey = 8;
constexpr uint8_t kPanelGrey = 7;
constexpr uint8_t kBlack = 16;
constexpr uint8_t kNearBlack = 17;
constexpr uint8_t kGrey26 = 26;
constexpr uint8_t kGrey29 = 29;
constexpr uint8_t kGrey30 = 30;
constexpr uint8_t kLightRed = 12;
constexpr uint8_t kYellow = 14;
constexpr uint8_t kLightBlue = 9;
constexpr uint8_t kRed = 40;
constexpr uint8_t kFirstRowColour = 44;  // rows 0..4 in 44..48, yellow to green

constexpr uint8_t kTransparent = 1;
constexpr int16_t kSpacing = 1;
constexpr uint8_t kLemmingPictureCount = 16;
constexpr int16_t kCursorGap = 8;  // from the name field's left edge to the cursor, past the name

// The field of the chosen mode, level and the height gauge, inside the panel picture.
constexpr int16_t kChoiceY = 115;
constexpr int16_t kModeCentre = 27;
constexpr int16_t kLevelCentre = 109;
constexpr int16_t kGaugeLeft = 191;
constexpr int16_t kGaugeRight = 203;
constexpr int16_t kGaugeTop = 100;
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
constexpr int16_t kRowY = 50;
constexpr int16_t kRowCountsY = 60;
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
    const uint8_t body = highlighted ? kLightRed : uint8_t(kFirstRowColour + index);
    const uint8_t counts = highlighted ? kDarkGrey : kGrey29;
    const int16_t y = int16_t(kRowY + kRowStep * index);
    DrawTextUpTo(kRowNameX, y, row.name, body, 0, &GlobalFont, kSpacing, kTableNamesRight);

    char text[48];
    std::snprintf(text, sizeof text, "%ld", long{ReadScore(row)});
    DrawRightAligned(kRowRight, y, text, body, 0);
    std::snprintf(text, sizeof text, "%d killed lemmings , %d lines.", int{int16_t(row.killed)},
                  int{int16_t(row.lines)});
    DrawRightAligned(kRowRight, int16_t(kRowCountsY + kRowStep * index), text, counts, kPanelGrey);
}

}  // namespace

void BuildHighScoreHeading(GameMode mode, char* heading) {
    std::snprintf(heading, kHeadingSize, "%s%s", kHeadingStart, kHeadingWords[mode]);
}

void DrawMenuBackground() {
    FillRect(0, 0, 319, 199, kWhite);
    FillRect(1, 1, 319, 199, kDarkGrey);
    FillRect(1, 1, 318, 198, kPanelGrey);
    DrawSilhouette(14, 194, kNearBlack, CreditsPicture);
    DrawSilhouette(13, 194, kGrey30, CreditsPicture);
    DrawPicture(209, 3, kTransparent, SidePanelPicture);
    FillRect(220, 13, 223, 114, kBlack);
}

void DrawName(const char* name) {
    DrawTextUpTo(kNameX, kNameY, name, kYellow, kLightBlue, &GlobalFont, kSpacing, kNameFieldRight);
}

void DrawNameCursor(uint16_t width) {
    const uint8_t* cursor = LemmingPictures[RandomBelow(kLemmingPictureCount)];
    const int32_t x = int32_t{width} + kCursorGap;
    if (x + PictureWidth(cursor) - 1 > kNameFieldRight) return;
    DrawPicture(int16_t(x), kNameY, kTransparent, cursor);
}

void EraseNameField(int32_t x1, int32_t x2) {
    if (x2 > kNameFieldRight) x2 = kNameFieldRight;
    if (x1 > x2) return;
    FillRect(int16_t(x1), kNameY, int16_t(x2), kNameBottom, kNameFieldColour);
}

void DrawMenuPanel(const ScoreFile& file, const char* name) {
    DrawHLine(0, 0, 205, kWhite);
    DrawPicture(2, 2, kTransparent, MenuPanelPicture);
    DrawName(name);
    DrawNameCursor(TextWidth(name, &GlobalFont));
    for (uint8_t t = 0; t < kGameModeCount; ++t) {
        DrawTextUpTo(kBestNameX, int16_t(kBestNameY + kBestNameStep * t),
                     file.tables[t].rows[0].name, kWhite, kDarkGrey, &GlobalFont, kSpacing,
                     kBestNamesRight);
    }
}

void DrawHighScores(ScoreFile& file, GameMode mode, uint8_t highlight) {
    FillRect(1, 1, 208, 192, kPanelGrey);
    DrawHLine(0, 0, 205, kWhite);
    DrawPicture(15, 7, kTransparent, HighScoresTitlePicture);
    char heading[kHeadingSize];
    BuildHighScoreHeading(mode, heading);
    DrawCentred(kHeadingCentre, kHeadingY, heading, kGrey29, kGrey26);
    for (uint8_t i = 0; i < kTableRows; ++i) {
        DrawTableRow(file.tables[mode].rows[i], i, i == highlight);
    }
}

void ShowModeChoice(GameMode mode) {
    FillRect(8, 113, 46, 122, kPanelGrey);
    DrawCentred(kModeCentre, kChoiceY, GameModeNames[mode], kWhite, kDarkGrey);
}

void ShowLevelChoice(uint8_t index) {
    FillRect(69, 113, 148, 122, kPanelGrey);
    DrawCentred(kLevelCentre, kChoiceY, LevelNames[index], kWhite, kDarkGrey);
}

void ShowHeightGauge(uint8_t height) {
    if (height < kHighestStartHeight) {
        FillRect(kGaugeLeft, kGaugeTop, kGaugeRight, int16_t(kGaugeBottom - height), kBlack);
    }
    if (height > 0) {
        FillRect(kGaugeLeft, int16_t(kGaugeBottom + 1 - height), kGaugeRight, kGaugeBottom, kRed);
    }
}
