// SPDX-License-Identifier: GPL-2.0-or-later
// The goal rules of Task mode where a mistake hides easily: the greedy quota count, the
// rocks count, survive tasks, kill and save as the last open goal, lives, bonus rounds and
// the wrap after task 50.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "frontend/task_mode.h"
#include "lemmings/lemmings.h"
#include "tests/support/task_machine.h"

namespace {

using Quota = std::array<uint8_t, 4>;

struct QuotaCase {
    Quota before;
    uint8_t rows;
    Quota after;
    const char* why;
};

TEST(QuotaCount, ClearsCountGreedilyAgainstTheLargestRequiredSize) {
    const QuotaCase cases[] = {
        {{10, 0, 0, 0}, 2, {8, 0, 0, 0}, "two rows at once count as two singles"},
        {{10, 0, 0, 0}, 1, {9, 0, 0, 0}, "a single"},
        {{0, 0, 1, 0},
         4,
         {0, 0, 0, 0},
         "a four-row clear counts as the triple, the fourth row is lost"},
        {{0, 0, 2, 0}, 4, {0, 0, 1, 0}, "only one triple fits in four rows"},
        {{1, 1, 1, 1}, 4, {1, 1, 1, 0}, "a four-row clear counts as one when required"},
        {{1, 1, 1, 0}, 4, {0, 1, 0, 0}, "then as a triple and a single"},
        {{0, 2, 0, 0}, 4, {0, 0, 0, 0}, "or as two doubles"},
        {{0, 1, 0, 0}, 4, {0, 0, 0, 0}, "one double, two rows lost"},
        {{3, 0, 0, 0}, 4, {0, 0, 0, 0}, "singles up to the count"},
        {{2, 0, 1, 0}, 2, {0, 0, 1, 0}, "a double cannot count as a triple"},
        {{0, 0, 5, 0}, 2, {0, 0, 5, 0}, "nothing fits"},
        {{0, 1, 0, 1}, 3, {0, 0, 0, 1}, "a triple as a double and a lost row"},
        {{0, 0, 0, 0}, 3, {0, 0, 0, 0}, "no quota"},
        {{99, 0, 0, 0}, 0, {99, 0, 0, 0}, "no rows"},
    };
    for (const QuotaCase& c : cases) {
        Quota quota = c.before;
        CountClearAgainstQuota(quota.data(), c.rows);
        EXPECT_EQ(quota, c.after) << c.why;
    }
}

TEST(QuotaGoal, MetWhenTheLastCountReachesZero) {
    ScoreEntry entry;
    RunOnGameScreen([&] {
        GameState game = TaskGame(entry);
        game.taskGoals = GoalQuota | GoalKill;
        const uint8_t quota[6] = {2, 0, 1, 0, 0, 0};
        std::copy(quota, quota + 6, game.taskCounters);
        CountTaskRows(game, 4, 0);  // the triple and a single
        EXPECT_EQ(game.taskGoals, GoalQuota | GoalKill);
        CountTaskRows(game, 1, 0);
        EXPECT_EQ(game.taskGoals, GoalKill);
    });
}

struct RocksCase {
    uint8_t remaining;
    uint16_t rockRows;
    uint8_t remainingAfter;
    bool met;
};

TEST(RocksGoal, CountsClearedRowsThatHeldRocks) {
    const RocksCase cases[] = {
        {9, 4, 5, false}, {5, 4, 1, false}, {2, 2, 0, true},
        {1, 4, 0, true},  {3, 0, 3, false}, {1, 1, 0, true},
    };
    ScoreEntry entry;
    RunOnGameScreen([&] {
        for (const RocksCase& c : cases) {
            GameState game = TaskGame(entry);
            game.taskGoals = GoalRocks | GoalQuota;
            game.taskCounters[0] = 5;
            game.taskCounters[kCounterKind] = kCountedRocks;
            game.taskCounters[kCounterRemaining] = c.remaining;
            CountTaskRows(game, 4, c.rockRows);
            EXPECT_EQ(game.taskCounters[kCounterRemaining], c.remainingAfter)
                << int(c.remaining) << " less " << c.rockRows;
            EXPECT_EQ(bool(game.taskGoals & GoalRocks), !c.met)
                << int(c.remaining) << " less " << c.rockRows;
            EXPECT_EQ(game.taskCounters[0], 1);  // the same four rows count as singles
        }
    });
}

TEST(SurviveGoal, MetWithTheTwentiethLockOfTask6) {
    RunStartedTask(5, [&](GameState& game) {
        ASSERT_EQ(game.taskGoals, GoalSurvive);
        for (int lock = 1; lock < 20; ++lock) CountTaskLock(game);
        EXPECT_EQ(game.taskCounters[kCounterRemaining], 1);
        EXPECT_EQ(game.taskGoals, GoalSurvive);
        CountTaskLock(game);
        EXPECT_EQ(game.taskGoals, 0);
    });
}

// Task 9: rocks in one row and sixteen lemmings in the valley below them.
TEST(KillGoal, MetOnlyAsTheLastOpenGoal) {
    RunStartedTask(8, [&](GameState& game) {
        ASSERT_EQ(game.taskGoals, GoalRocks | GoalKill);
        ASSERT_EQ(LemmingCount, 16);

        // All sixteen crushed while the rock row stands: the kill goal stays open.
        LemmingCount = 0;
        CheckKillGoal(game);
        EXPECT_EQ(game.taskGoals, GoalRocks | GoalKill);

        // Clearing the rock row meets the rocks goal, not the kill goal.
        CountTaskRows(game, 1, 1);
        EXPECT_EQ(game.taskGoals, GoalKill);

        // A later lock that crushes and leaves no lemming meets it; one that leaves a
        // lemming does not.
        LemmingCount = 1;
        CheckKillGoal(game);
        EXPECT_EQ(game.taskGoals, GoalKill);
        LemmingCount = 0;
        CheckKillGoal(game);
        EXPECT_EQ(game.taskGoals, 0);
    });
}

// Task 37: one rock and a save goal.
TEST(SaveGoal, MetWithTwentyLemmingsOnlyAsTheLastOpenGoal) {
    RunStartedTask(36, [&](GameState& game) {
        ASSERT_EQ(game.taskGoals, GoalRocks | GoalSave);
        const uint8_t lemmings = LemmingCount;
        LemmingCount = 20;
        CheckSaveGoal(game);
        EXPECT_EQ(game.taskGoals, GoalRocks | GoalSave);
        CountTaskRows(game, 1, 1);
        EXPECT_EQ(game.taskGoals, GoalSave);
        LemmingCount = 19;
        CheckSaveGoal(game);
        EXPECT_EQ(game.taskGoals, GoalSave);
        LemmingCount = 20;
        CheckSaveGoal(game);
        EXPECT_EQ(game.taskGoals, 0);
        LemmingCount = lemmings;
    });
}

TEST(Lives, TheFourthTopOutInOrdinaryTasksEndsTheGame) {
    ScoreEntry entry;
    RunOnGameScreen([&] {
        GameState game = TaskGame(entry);
        for (uint8_t lives = 2; lives != 0xFF; --lives) {
            TaskTopOut(game);
            EXPECT_FALSE(game.quit);
            EXPECT_EQ(game.lives, lives);
            EXPECT_EQ(game.taskNumber, 3 - lives);  // a failed task is not played again
            EXPECT_EQ(game.taskGoals, 0);
        }
        TaskTopOut(game);
        EXPECT_TRUE(game.quit);
    });
}

TEST(Lives, BonusRoundsCostNoLifeAndAFinishedOneGivesOne) {
    ScoreEntry entry;
    RunOnGameScreen([&] {
        GameState game = TaskGame(entry);
        game.lives = 0;
        game.taskNumber = 19;  // task 20, a bonus round
        TaskTopOut(game);
        EXPECT_FALSE(game.quit);
        EXPECT_EQ(game.lives, 0);
        EXPECT_EQ(game.taskNumber, 20);

        game.taskNumber = 29;  // task 30, a bonus round, finished
        FinishTask(game);
        EXPECT_EQ(game.lives, 1);
        EXPECT_EQ(game.taskNumber, 30);
        FinishTask(game);  // task 31 is no bonus round
        EXPECT_EQ(game.lives, 1);
    });
}

TEST(Wrap, FinishingTask50DoublesTheScoreAndTask1ComesAtLevel3) {
    ScoreEntry entry;
    RunOnGameScreen(
        [&] {
            GameState game = TaskGame(entry);
            AddToScore(entry, 123456);
            game.taskNumber = 49;
            FinishTask(game);
            EXPECT_EQ(ReadScore(entry), 246912);
            EXPECT_EQ(game.taskNumber, 0);
            EXPECT_EQ(game.taskBaseLevel, 3);
            EXPECT_EQ(game.lives, 4);  // task 50 is a bonus round
            StartTask(game);
            EXPECT_EQ(game.level, 3);
            EXPECT_EQ(game.taskGoals, GoalQuota);
        },
        BriefingKeyPulses(5000));
}

TEST(Wrap, FailingTask50RaisesTheBaseLevelWithoutDoubling) {
    ScoreEntry entry;
    RunOnGameScreen([&] {
        GameState game = TaskGame(entry);
        AddToScore(entry, 123456);
        game.lives = 0;
        game.taskNumber = 49;
        TaskTopOut(game);  // a bonus round: no life is lost and the game goes on
        EXPECT_FALSE(game.quit);
        EXPECT_EQ(ReadScore(entry), 123456);
        EXPECT_EQ(game.taskNumber, 0);
        EXPECT_EQ(game.taskBaseLevel, 3);
        EXPECT_EQ(game.lives, 0);
    });
}

TEST(Wrap, TheBaseLevelRisesByThreeAPassUpToNine) {
    ScoreEntry entry;
    RunOnGameScreen([&] {
        GameState game = TaskGame(entry);
        AddToScore(entry, 1);
        const uint8_t expected[] = {3, 6, 9, 9, 9};
        for (uint8_t level : expected) {
            game.taskNumber = 49;
            FinishTask(game);
            EXPECT_EQ(game.taskBaseLevel, level);
        }
        EXPECT_EQ(ReadScore(entry), 32);
    });
}

}  // namespace
