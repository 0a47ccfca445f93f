// SPDX-License-Identifier: GPL-2.0-or-later
// The whole program with a Task game chosen in the menu: its briefings, the boss key, the
// result in the Task table of the score file, in a directory of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/boss_screen.h"
#include "frontend/main_menu.h"
#include "frontend/main_program.h"
#include "lemmings/score_tables.h"
#include "tests/support/task_machine.h"
#include "tests/support/task_player.h"
#include "tests/support/test_directory.h"

namespace {

// The program reads and writes its score file in a directory of its own.
class WholeProgramTest : public TestDirectory {
  protected:
    void SetUp() override {
        ResetTestConfig();
        TestDirectory::SetUp();
    }
};

constexpr uint32_t kGameStartMs = 4000;
constexpr uint32_t kBossMs = 30000;
constexpr uint32_t kQuitGameMs = 150000;

TEST_F(WholeProgramTest, ATaskGameFromTheMenuWithItsBriefingsAndTheBossKey) {
    std::vector<ScriptEvent> events;
    Press(events, 500, "Enter");  // past the title
    Press(events, 2000, "t");
    Press(events, 2100, "Tab");  // Kill to Alive
    Press(events, 2300, "Tab");  // Alive to Task
    Press(events, 2600, "Enter");
    Player player;
    player.watch.name = "program";
    player.entry = &CandidateEntry;
    player.Add(events, kGameStartMs, kQuitGameMs);

    bool bossShown = false;
    Press(events, kBossMs, "Tab");
    events.push_back(At(kBossMs + 500, [&] {
        const DisplaySnapshot display = TestDisplay();
        bossShown = display.mode == DisplayMode::kText &&
                    std::memcmp(display.text, BossTextScreen, sizeof display.text) == 0;
        SaveShot(display, "program_boss");
    }));
    Press(events, kBossMs + 1000, "Esc");
    events.push_back(At(kBossMs + 1500, [] { SaveShot(TestDisplay(), "program_after_boss"); }));

    Press(events, kQuitGameMs, "Esc");
    events.push_back(At(kQuitGameMs + 2500, [] { SaveShot(TestDisplay(), "program_game_over"); }));
    Press(events, kQuitGameMs + 3000, "Space");  // past the game-over picture
    events.push_back(At(kQuitGameMs + 4500, [] { SaveShot(TestDisplay(), "program_scores"); }));
    Press(events, kQuitGameMs + 5000, "Space");  // the high scores back to the menu
    Press(events, kQuitGameMs + 7000, "Esc");    // quit
    EXPECT_EQ(RunTestProgram(KwadoxMain, events, kQuitGameMs + 20000), 0);

    EXPECT_TRUE(bossShown);
    ASSERT_GE(player.linesAtBriefing.size(), 3u);
    EXPECT_GE(player.linesAtBriefing[1], 10) << "task 1 ended before its quota was met";

    const std::vector<uint8_t> bytes = ReadFileBytes("KWADOX2.HST");
    ASSERT_EQ(bytes.size(), kScoreFileSize);
    ScoreFile image;
    ASSERT_TRUE(DecodeScoreFile(bytes.data(), image));
    const ScoreEntry& best = image.tables[kGameTask].rows[0];
    EXPECT_STREQ(best.name, "t");
    ScoreEntry row = best;
    EXPECT_GT(ReadScore(row), 0);
    EXPECT_GT(best.lines, player.linesAtBriefing[1]);
}

}  // namespace
