// SPDX-License-Identifier: GPL-2.0-or-later
// Whole Task games on the headless machine, played through the real keyboard handler.
#include <gtest/gtest.h>

#include <vector>

#include "game/playfield.h"
#include "tests/support/task_machine.h"
#include "tests/support/task_player.h"

namespace {

// Holding the drop key stacks every piece in the middle of the well: each task tops out and
// fails. The briefing after a failed task stands while the key is still held: only a fresh
// press ends it. Here the drop key is let go and pressed again every 20 s, so one task fails
// in each stretch; three lives last for three failed tasks, and the fourth top-out ends the
// game.
TEST(TaskGame, HeldDropFailsFourTasksEachBriefingWaitingForAFreshPress) {
    constexpr uint32_t kStretchMs = 20000;
    ScoreEntry entry;
    std::vector<ScriptEvent> events;
    BriefingWatch watch;
    watch.name = "held_drop";
    watch.Add(events, 5 * kStretchMs);
    std::vector<bool> briefingBeforePress;
    events.push_back(KeyDown(1500, "Space"));
    for (uint32_t at = kStretchMs; at < 4 * kStretchMs; at += kStretchMs) {
        events.push_back(At(at - 10, [&] { briefingBeforePress.push_back(watch.showing); }));
        events.push_back(KeyUp(at, "Space"));
        events.push_back(KeyDown(at + 100, "Space"));
    }
    events.push_back(KeyUp(4 * kStretchMs, "Space"));
    const double endedAt = RunWholeGame(kGameTask, entry, events);
    EXPECT_GT(endedAt, 3 * kStretchMs) << "the game ended too early";
    EXPECT_LT(endedAt, 4 * kStretchMs + 11000) << "the game went on";
    EXPECT_EQ(briefingBeforePress, std::vector<bool>(3, true));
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
