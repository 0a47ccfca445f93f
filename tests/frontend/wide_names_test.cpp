// SPDX-License-Identifier: GPL-2.0-or-later
// Names wider than their place, from a valid score file or with the 149-pixel glyph 04h, are
// clipped to it: the name field's box, the best players' row before the podium and the left
// panel of the high-score display. Nothing of them reaches the side panel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/main_menu.h"
#include "frontend/menu_screens.h"
#include "gfx/frame_buffer.h"
#include "gfx/text.h"
#include "tests/frontend/menu_fixture.h"

namespace {

using WideNamesTest = FrontendTest;

const std::string kWideName(39, 'W');  // 312 pixels

// A valid score file whose player and every row of every table bear `name`.
ScoreFile FileNamed(const std::string& name) {
    ScoreFile image;
    SetDefaultScoreFile(image);
    std::strcpy(image.playerName, name.c_str());
    for (ScoreTable& table : image.tables) {
        for (uint8_t i = 0; i < kTableRows; ++i) {
            table.rows[i] = ScoreRow(name.c_str(), 50000 - 1000 * i, i, 2 * i);
        }
    }
    return image;
}

// What the menu panel and the three tables show, one screen each.
std::vector<std::vector<uint8_t>> Screens(const std::string& name) {
    std::vector<std::vector<uint8_t>> screens;
    screens.clear();
    WriteFileBytes(kScoreFileName, SealedScoreFile(FileNamed(name)));
    RunTestProgram([&] {
        PrepareMenu();
        DrawMenuPanel(ScoreImage, ScoreImage.playerName);
        screens.push_back(ScreenRect(0, 0, kScreenWidth - 1, kScreenHeight - 1));
        for (GameMode mode = 0; mode < kGameModeCount; ++mode) {
            DrawHighScores(ScoreImage, mode, kNoHighlight);
            screens.push_back(ScreenRect(0, 0, kScreenWidth - 1, kScreenHeight - 1));
        }
        return 0;
    });
    return screens;
}

// The columns right of `lastX` in rows y1..y2 on which two screens differ.
int DifferentRightOf(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int lastX,
                     int y1 = 0, int y2 = kScreenHeight - 1) {
    int different = 0;
    for (int y = y1; y <= y2; ++y) {
        for (int x = lastX + 1; x < kScreenWidth; ++x) {
            different += a[y * kScreenWidth + x] != b[y * kScreenWidth + x];
        }
    }
    return different;
}

}  // namespace

TEST_F(WideNamesTest, ThirtyNineWsFromAValidFileDrawNothingRightOfTheirPlace) {
    const std::vector<std::vector<uint8_t>> wide = Screens(kWideName);
    const std::vector<std::vector<uint8_t>> plain = Screens("");
    ASSERT_EQ(wide.size(), 4u);
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_NE(wide[0], plain[0]) << "the file was not read";
    for (size_t i = 0; i < wide.size(); ++i) {
        SCOPED_TRACE(i == 0 ? "menu" : "table of mode " + std::to_string(i - 1));
        EXPECT_EQ(DifferentRightOf(wide[i], plain[i], 207), 0);
    }
    EXPECT_EQ(DifferentRightOf(wide[0], plain[0], kNameFieldRight, kNameY, kNameBottom), 0);
    EXPECT_EQ(DifferentRightOf(wide[0], plain[0], kBestNamesRight, 158, 188), 0);
}

// The glyph 04h is 149 pixels wide and shows nothing: the cursor behind it has no room in the
// field and is not drawn, and Backspace leaves no trace of either.
TEST_F(WideNamesTest, TheWideControlGlyphKeepsTheCursorInsideTheField) {
    RunTestProgram([] {
        PrepareMenu();
        ScoreImage.playerName[0] = '\0';
        DrawMenuPanel(ScoreImage, ScoreImage.playerName);
        for (char c : std::string("Wa")) AddNameCharacter(uint8_t(c));
        const std::vector<uint8_t> before = ScreenRect(0, 0, kScreenWidth - 1, kScreenHeight - 1);
        AddNameCharacter(0x04);
        EXPECT_EQ(std::string(ScoreImage.playerName), "Wa\x04");
        const std::vector<uint8_t> wide = ScreenRect(0, 0, kScreenWidth - 1, kScreenHeight - 1);
        EXPECT_EQ(DifferentRightOf(wide, before, kNameFieldRight), 0);
        DeleteNameCharacter();
        const uint16_t width = TextWidth("Wa", &GlobalFont);
        for (uint8_t pixel : ScreenRect(width + 13, kNameY, kNameFieldRight, kNameBottom)) {
            EXPECT_EQ(pixel, kNameFieldColour);
        }
        EXPECT_EQ(DifferentRightOf(ScreenRect(0, 0, kScreenWidth - 1, kScreenHeight - 1), before,
                                   kNameFieldRight),
                  0);
        return 0;
    });
}

// Typed in the menu, Ctrl+D gives the glyph 04h; the name stays inside its field.
TEST_F(WideNamesTest, CtrlDInTheMenuAddsTheWideGlyph) {
    std::string name;
    std::vector<uint8_t> before;
    int rightOfField = -1;
    std::vector<ScriptEvent> events;
    events.push_back(
        At(150, [&] { before = ScreenRect(0, 0, kScreenWidth - 1, kScreenHeight - 1); }));
    Press(events, 200, "a");
    events.push_back(KeyDown(400, "Ctrl"));
    Press(events, 450, "d");
    events.push_back(KeyUp(600, "Ctrl"));
    events.push_back(At(800, [&] {
        name = ScoreImage.playerName;
        rightOfField = DifferentRightOf(ScreenRect(0, 0, kScreenWidth - 1, kScreenHeight - 1),
                                        before, kNameFieldRight);
    }));
    Press(events, 1000, "Esc");
    EXPECT_EQ(RunTestProgram(MenuProgram, events), 0);
    EXPECT_EQ(name, "a\x04");
    EXPECT_EQ(rightOfField, 0) << "drawn right of the name field";
}
