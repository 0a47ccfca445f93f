// SPDX-License-Identifier: GPL-2.0-or-later
// A game started from the menu: its result placed in its table, the file saved, the
// settings kept through the reload, and the high-score display with the new row.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/main_menu.h"
#include "gfx/frame_buffer.h"
#include "tests/frontend/menu_fixture.h"

namespace {

using GameResultTest = FrontendTest;

constexpr int32_t kLevelOneBonus = 45678;  // the start bonus of a game at level 1, height 0

ScoreFile KillTable(const std::vector<int32_t>& scores) {
    ScoreFile image;
    SetDefaultScoreFile(image);
    std::strcpy(image.playerName, "Old");
    const char* names[] = {"Ada", "Bob", "Cy", "Dee", "Eve"};
    for (uint8_t i = 0; i < kTableRows; ++i)
        image.tables[0].rows[i] = ScoreRow(names[i], scores[i]);
    return image;
}

std::vector<std::string> KillNames() {
    std::vector<std::string> names;
    for (const ScoreEntry& row : ScoreImage.tables[0].rows) names.emplace_back(row.name);
    return names;
}

// Type "x", level up to 1, start a game and quit it at once, leave the game-over picture;
// `look` runs on the high-score display that follows, which is left at 6.5 s.
std::vector<ScriptEvent> GameToHighScores(std::function<void()> look) {
    std::vector<ScriptEvent> events;
    Press(events, 400, "x");
    Press(events, 600, "Right");
    Press(events, 900, "Enter");
    Press(events, 3000, "Esc");
    Press(events, 5000, "Space");
    events.push_back(At(6000, std::move(look)));
    Press(events, 6500, "Space");
    return events;
}

// GameToHighScores, then the menu is quit.
std::vector<ScriptEvent> QuickGame(std::function<void()> look) {
    std::vector<ScriptEvent> events = GameToHighScores(std::move(look));
    Press(events, 7500, "Esc");
    return events;
}

// Whether a row of the high-score display shows its name or score in the highlight colour.
bool RowHighlighted(int row) {
    for (uint8_t pixel : ScreenRect(10, 50 + 28 * row, 200, 56 + 28 * row)) {
        if (pixel == 12) return true;
    }
    return false;
}

// RowHighlighted for each row of the display, top down.
std::vector<bool> HighlightedRows() {
    std::vector<bool> rows;
    for (int row = 0; row < kTableRows; ++row) rows.push_back(RowHighlighted(row));
    return rows;
}

// What the high-score display after a game showed.
struct ShownTable {
    uint8_t showing = 0;
    std::vector<bool> highlighted;
};

// Runs the menu through QuickGame and returns what its high-score display showed.
ShownTable PlayQuickGame() {
    ShownTable shown = {};
    RunTestProgram(MenuProgram, QuickGame([&] {
                       shown.showing = ShowingHighScores;
                       shown.highlighted = HighlightedRows();
                   }));
    return shown;
}

}  // namespace

TEST_F(GameResultTest, AResultEqualToARowGoesBelowItIsHighlightedAndSaved) {
    WriteFileBytes(kScoreFileName,
                   SealedScoreFile(KillTable({90000, kLevelOneBonus, 40000, 0, 0})));
    const ShownTable shown = PlayQuickGame();
    EXPECT_EQ(shown.showing, 1);
    EXPECT_EQ(shown.highlighted, (std::vector<bool>{false, false, true, false, false}));
    EXPECT_EQ(HighlightRow, 2);
    EXPECT_EQ(KillNames(), (std::vector<std::string>{"Ada", "Bob", "Oldx", "Cy", "Dee"}));
    EXPECT_EQ(ScoreImage.tables[0].rows[2].score, kLevelOneBonus);
    EXPECT_EQ(ScoreImage.tables[0].rows[2].check, ScoreCheckValue(kLevelOneBonus));

    // The file was saved after the game: it holds the new table and the settings.
    ASSERT_EQ(ReadFileBytes(kScoreFileName).size(), size_t{kScoreFileSize});
    RunTestProgram([] {
        ScoreFile loaded;
        LoadScoreFile(loaded);
        EXPECT_EQ(std::string(loaded.tables[0].rows[2].name), "Oldx");
        EXPECT_EQ(loaded.tables[0].rows[2].score, kLevelOneBonus);
        EXPECT_EQ(std::string(loaded.tables[0].rows[4].name), "Dee");
        EXPECT_EQ(loaded.level, 1);
        EXPECT_EQ(std::string(loaded.playerName), "Oldx");
        return 0;
    });
}

TEST_F(GameResultTest, AResultNotAboveTheFifthRowLeavesTableAndFileUntouched) {
    WriteFileBytes(kScoreFileName,
                   SealedScoreFile(KillTable({90000, 80000, 70000, 60000, kLevelOneBonus})));
    const std::vector<uint8_t> before = ReadFileBytes(kScoreFileName);
    const ShownTable shown = PlayQuickGame();
    EXPECT_EQ(shown.showing, 1);
    EXPECT_EQ(HighlightRow, kNotPlaced);
    EXPECT_EQ(shown.highlighted, std::vector<bool>(kTableRows, false));
    EXPECT_EQ(KillNames(), (std::vector<std::string>{"Ada", "Bob", "Cy", "Dee", "Eve"}));
    EXPECT_EQ(ReadFileBytes(kScoreFileName), before);
    // The menu's settings and the name survive the reload of the file.
    EXPECT_EQ(ScoreImage.mode, 0);
    EXPECT_EQ(ScoreImage.level, 1);
    EXPECT_EQ(std::string(ScoreImage.playerName), "Oldx");
    EXPECT_EQ(std::string(CandidateEntry.name), "Oldx");
    EXPECT_EQ(ReadScore(CandidateEntry), kLevelOneBonus);
}

TEST_F(GameResultTest, TheReloadBringsBackTheTablesAsLastSaved) {
    // Rows changed in memory since the last save are not kept: the tables come from the file.
    WriteFileBytes(kScoreFileName, SealedScoreFile(KillTable({90000, 80000, 70000, 60000, 50000})));
    std::vector<ScriptEvent> events = QuickGame([] {});
    events.insert(events.begin(),
                  At(300, [] { ScoreImage.tables[0].rows[0] = ScoreRow("Mem", 1); }));
    RunTestProgram(MenuProgram, events);
    EXPECT_EQ(KillNames(), (std::vector<std::string>{"Ada", "Bob", "Cy", "Dee", "Eve"}));
}

TEST_F(GameResultTest, OnlyTheTableOfTheLastGameShowsItsRowHighlighted) {
    WriteFileBytes(kScoreFileName, SealedScoreFile(KillTable({90000, 80000, 70000, 60000, 0})));
    // A Kill game enters row 4; the mode goes on to Alive and the menu is left alone until
    // the Alive table stands in for it, then back to Kill and alone again.
    std::vector<std::vector<bool>> seen;
    std::vector<uint8_t> modes;
    seen.clear();
    modes.clear();
    auto look = [&] {
        modes.push_back(ShowingHighScores ? ScoreImage.mode : 255);
        seen.push_back(HighlightedRows());
    };
    std::vector<ScriptEvent> events = GameToHighScores(look);
    Press(events, 7000, "Tab");
    events.push_back(At(39000, look));
    Press(events, 39500, "Space");
    Press(events, 40000, "Tab");
    Press(events, 40300, "Tab");
    events.push_back(At(72000, look));
    Press(events, 72500, "Space");
    Press(events, 73500, "Esc");
    RunTestProgram(MenuProgram, events);

    const std::vector<bool> none(kTableRows, false);
    const std::vector<bool> fifth = {false, false, false, false, true};
    EXPECT_EQ(modes, (std::vector<uint8_t>{0, 1, 0}));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], fifth);
    EXPECT_EQ(seen[1], none);
    EXPECT_EQ(seen[2], fifth);
}

// Another program sharing the folder saves while this one runs: every save of this one, the
// one at exit too, starts from the file as it is then and adds only this run's settings and
// results.
TEST_F(GameResultTest, SavesKeepWhatAnotherProgramSavedMeanwhile) {
    WriteFileBytes(kScoreFileName, SealedScoreFile(KillTable({90000, 80000, 0, 0, 0})));
    const auto other_saves = [](const std::vector<int32_t>& scores, const char* name) {
        return [scores, name] {
            ScoreFile other = KillTable(scores);
            std::strcpy(other.tables[0].rows[0].name, name);
            std::strcpy(other.playerName, "Other");
            WriteFileBytes(kScoreFileName, SealedScoreFile(other));
        };
    };
    std::vector<ScriptEvent> events = GameToHighScores([] {});
    // Before the game ends, and then again from its own old image, which lacks this run's row.
    events.insert(events.begin(), At(300, other_saves({95000, 80000, 0, 0, 0}, "Sim")));
    events.push_back(At(7000, other_saves({99000, 90000, 80000, 0, 0}, "Late")));
    Press(events, 7500, "Esc");
    RunTestProgram(
        [] {
            MenuProgram();
            SaveScoreFileAtExit();
            return 0;
        },
        events);

    std::vector<std::string> saved;
    std::string player;
    RunTestProgram([&] {
        ScoreFile loaded;
        LoadScoreFile(loaded);
        for (const ScoreEntry& row : loaded.tables[0].rows) saved.emplace_back(row.name);
        player = loaded.playerName;
        return 0;
    });
    EXPECT_EQ(saved, (std::vector<std::string>{"Late", "Bob", "Cy", "Oldx", "Dee"}));
    EXPECT_EQ(player, "Oldx");
}
