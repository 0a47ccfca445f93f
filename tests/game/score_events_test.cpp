// SPDX-License-Identifier: GPL-2.0-or-later
// The points of the score events and the level pace, with the worked numbers of the rules.
#include "game/score_events.h"

#include <gtest/gtest.h>

// The expected points fit three rules. Kill gives 2000 for one lemming, doubled for each further
// one up to nine (2000 x 2^8 = 512000), and 123456 x (n - 4) at ten and twenty (6 x 123456 =
// 740736). Alive takes the same amounts away. Task gives 1000 x n x n, so 3 make 9000, and the
// sign turns when saveGoalOpen is set.
TEST(ScoreEventsTest, CrushedLemmings) {
    struct Case {
        GameMode mode;
        uint8_t crushed;
        bool saveGoalOpen;
        int32_t points;
    };
    const Case cases[] = {
        {kGameKill, 1, false, 2000},      {kGameKill, 9, false, 512000},
        {kGameKill, 10, false, 740736},   {kGameKill, 20, false, 1975296},
        {kGameAlive, 1, false, -2000},    {kGameAlive, 9, false, -512000},
        {kGameAlive, 10, false, -740736}, {kGameTask, 3, false, 9000},
        {kGameTask, 3, true, -9000},      {kGameTask, 12, false, 144000},
    };
    for (const Case& c : cases) {
        // The casts make the numbers readable; a bare uint8_t would be printed as a character.
        EXPECT_EQ(CrushPoints(c.mode, c.crushed, c.saveGoalOpen), c.points)
            << int(c.mode) << " " << int(c.crushed);
    }
}

// The rows of one four-row clear that each find 20 lemmings out, k = 4 .. 1.
int32_t FullHouseOfFour(GameMode mode, uint8_t level) {
    int32_t sum = 0;
    // k is unsigned, so the loop has to stop at 1: with k >= 0 it would wrap from 0 to 255 and
    // never end.
    for (uint8_t k = 4; k >= 1; --k) sum += FullHousePoints(mode, level, k);
    return sum;
}

TEST(ScoreEventsTest, FullHouse) {
    EXPECT_EQ(FullHouseOfFour(kGameAlive, 0), 354493);
    EXPECT_EQ(FullHouseOfFour(kGameTask, 0), 354493);
    EXPECT_EQ(FullHouseOfFour(kGameKill, 0), -15000);
    EXPECT_EQ(FullHousePoints(kGameKill, 9, 3), -45000);
    EXPECT_EQ(FullHousePoints(kGameAlive, 9, 1), 22676);
    EXPECT_EQ(FullHousePoints(kGameAlive, 9, 4), 1718138);
}

TEST(ScoreEventsTest, StartDropPauseAndRest) {
    EXPECT_EQ(StartBonus(0, 0), 0);
    EXPECT_EQ(StartBonus(9, 23), 567249);
    EXPECT_EQ(DropPoints(0, 0), 1);
    EXPECT_EQ(DropPoints(9, 20), 210);
    EXPECT_EQ(PausePoints(5, 0), 0);
    EXPECT_EQ(PausePoints(5, 100), -7800);
    EXPECT_EQ(RestPoints(0, 20, 9), 0);
    EXPECT_EQ(RestPoints(23, 0, 0), 23);
    // 23 x (20 + 1) x (9 + 1) = 4830.
    EXPECT_EQ(RestPoints(23, 20, 9), 4830);
}

// The first line count that lifts a level fits 11 x (level + 1) + 1, which is 12 for level 0, 67
// for level 5 and 100 for level 8. Level 9 is the top, so even 65535 lines do not raise it.
TEST(ScoreEventsTest, LevelsRiseWithTheGamesLines) {
    EXPECT_FALSE(LevelRises(0, 11));
    EXPECT_TRUE(LevelRises(0, 12));
    EXPECT_FALSE(LevelRises(5, 66));  // starting at level 5, level 6 comes with line 67
    EXPECT_TRUE(LevelRises(5, 67));
    EXPECT_TRUE(LevelRises(1, 67));  // one level per piece, however many lines
    EXPECT_FALSE(LevelRises(9, 65535));
    EXPECT_TRUE(LevelRises(8, 100));
}

TEST(ScoreEventsTest, FallDelayIsTenTicksDownToOne) {
    EXPECT_EQ(FallDelay(0), 10);
    EXPECT_EQ(FallDelay(5), 5);
    EXPECT_EQ(FallDelay(9), 1);
}
