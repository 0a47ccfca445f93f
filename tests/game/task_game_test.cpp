// Whole Task games on the headless machine, played through the real keyboard handler.
#include <gtest/gtest.h>

#include <vector>

#include "game/playfield.h"
#include "tests/support/task_machine.h"
#include "tests/support/task_player.h"

namespace {

// Holding the drop key from the first briefing on stacks every piece in the middle of the
// well: each task tops out and fails. Three lives last for three failed tasks; the fourth
// top-out ends the game.
TEST(TaskGame, HeldDropFailsFourTasksAndTheFourthTopOutEndsTheGame) {
    ScoreEntry entry;
    std::vector<ScriptEvent> events;
    events.push_back(KeyDown(1500, "Space"));
    BriefingWatch watch;
    watch.name = "held_drop";
    watch.Add(events, 120000);
    events.push_back(At(120000, [] {}));
    const double endedAt = RunWholeGame(kGameTask, entry, events);
    EXPECT_GT(endedAt, 0) << "the game went on";
    ASSERT_EQ(watch.titles.size(), 4u);
    for (size_t i = 1; i < watch.titles.size(); ++i) {
        EXPECT_NE(watch.titles[i], watch.titles[i - 1]) << "briefing " << i + 1;
    }
    EXPECT_EQ(entry.lines, 0);
    EXPECT_GT(entry.score, 0);
    EXPECT_GT(entry.killed, 0) << "the pieces fell on the lemmings of task 3";
}

TEST(TaskGame, EscOnABriefingOnlyEndsTheBriefing) {
    ScoreEntry entry;
    std::vector<ScriptEvent> events;
    Press(events, 1500, "Esc");
    uint8_t rowLater = 0;
    events.push_back(At(4000, [&] { rowLater = CurrentPiece.row; }));
    Press(events, 5000, "Esc");
    Press(events, 6000, "Enter");
    const double endedAt = RunWholeGame(kGameTask, entry, events);
    EXPECT_GT(rowLater, 0) << "the first piece of task 1 falls";
    EXPECT_GT(endedAt, 5000);
}

// A player who places the pieces well finishes task 1's quota of ten single rows and goes
// on to the next tasks with all three lives.
TEST(TaskGame, APlayerFinishesTask1AndPlaysOnThroughTheNextBriefings) {
    ScoreEntry entry;
    Player player;
    player.watch.name = "player";
    player.entry = &entry;
    std::vector<ScriptEvent> events;
    player.Add(events, 0, 240000);
    Press(events, 240000, "Esc");
    Press(events, 241000, "Enter");
    RunWholeGame(kGameTask, entry, events);
    ASSERT_GE(player.linesAtBriefing.size(), 3u);
    EXPECT_EQ(player.linesAtBriefing[0], 0);
    EXPECT_GE(player.linesAtBriefing[1], 10) << "task 1 ended before its quota was met";
    EXPECT_LE(player.linesAtBriefing[1], 13) << "task 1 went on after its quota was met";
    EXPECT_GT(entry.lines, player.linesAtBriefing[1]);
}

}  // namespace
