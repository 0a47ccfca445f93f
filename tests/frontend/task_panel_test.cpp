// SPDX-License-Identifier: GPL-2.0-or-later
// What the status panel shows of a task while it is played: the goal icons and how they
// vanish, the icon box of a failed task, and the lives, quota and cubes left kept up to date.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "assets/pictures.h"
#include "frontend/task_mode.h"
#include "gfx/frame_buffer.h"
#include "lemmings/game_screen.h"
#include "lemmings/lemmings.h"
#include "tests/support/screen_checks.h"
#include "tests/support/task_machine.h"

namespace {

constexpr uint8_t kIconBlack = 16;

std::vector<uint8_t> Field(int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> pixels;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) pixels.push_back(ScreenPixel(x, y));
    }
    return pixels;
}

struct PanelField {
    int x1, y1, x2, y2;
};
constexpr PanelField kLivesField = {84, 74, 107, 80};
constexpr PanelField kQuotaField = {84, 87, 107, 125};
constexpr PanelField kCubesLeftField = {84, 128, 107, 136};

std::vector<uint8_t> Field(const PanelField& f) {
    return Field(f.x1, f.y1, f.x2, f.y2);
}

// What `show` draws into the field, drawn afresh: every panel routine clears its field first.
std::vector<uint8_t> Drawn(const PanelField& f, const std::function<void()>& show) {
    show();
    return Field(f);
}

// Task 9: the rock row's icon and the kill icon, each painted black when its goal is met.
TEST(GoalIcons, RockAndKillIconsVanishWhenTheirGoalsAreMet) {
    RunStartedTask(8, [&](GameState& game) {
        ASSERT_TRUE(PictureShown(10, 98, RockPicture));
        ASSERT_TRUE(PictureShown(8, 112, LemmingPictures[0]));

        CountTaskRows(game, 1, 1);
        EXPECT_TRUE(SilhouetteShown(10, 98, RockPicture, kIconBlack));
        EXPECT_TRUE(PictureShown(8, 112, LemmingPictures[0])) << "the kill goal is still open";

        const uint8_t lemmings = LemmingCount;
        LemmingCount = 0;
        CheckKillGoal(game);
        LemmingCount = lemmings;
        EXPECT_EQ(game.taskGoals, 0);
        EXPECT_TRUE(SilhouetteShown(8, 112, LemmingPictures[0], kIconBlack));
        RemoveAllLemmings(game);
    });
}

// Task 37: the heart goes when twenty lemmings are out as the last open goal.
TEST(GoalIcons, TheSaveIconVanishesWhenTheSaveGoalIsMet) {
    RunStartedTask(36, [&](GameState& game) {
        ASSERT_TRUE(PictureShown(8, 112, SaveIcon));
        CountTaskRows(game, 1, 1);
        EXPECT_TRUE(PictureShown(8, 112, SaveIcon)) << "the save goal is still open";

        const uint8_t lemmings = LemmingCount;
        LemmingCount = kMaxLemmings;
        CheckSaveGoal(game);
        LemmingCount = lemmings;
        EXPECT_EQ(game.taskGoals, 0);
        EXPECT_TRUE(SilhouetteShown(8, 112, SaveIcon, kIconBlack));
        RemoveAllLemmings(game);
    });
}

// A failed task leaves no icon behind for the next one, and its lost life is shown.
TEST(FailedTask, BlanksTheIconBoxAndShowsTheLivesLeft) {
    ScoreEntry entry;
    RunOnGameScreen(
        [&] {
            GameState game = TaskGame(entry);
            game.taskNumber = 36;  // task 37: the rock and the heart fill the icon box
            StartTask(game);
            ASSERT_TRUE(PictureShown(10, 98, RockPicture));
            ASSERT_TRUE(PictureShown(8, 112, SaveIcon));
            TaskTopOut(game);
            const std::vector<uint8_t> iconBox = Field(8, 98, 24, 125);
            EXPECT_EQ(iconBox, std::vector<uint8_t>(iconBox.size(), 0));
            EXPECT_EQ(LemmingList, nullptr);
            const std::vector<uint8_t> lives = Field(kLivesField);
            EXPECT_EQ(lives, Drawn(kLivesField, [] { ShowLives(2); }));
            EXPECT_NE(lives, Drawn(kLivesField, [] { ShowLives(3); }));
        },
        BriefingKeyPulses(5000));
}

// The thermometer of the side panel: red pixels in its column.
int ThermometerRed() {
    constexpr uint8_t kGaugeRed = 40;
    int red = 0;
    for (uint8_t pixel : Field(220, 13, 223, 114)) red += pixel == kGaugeRed;
    return red;
}

// The lemmings of a task that ends, failed or finished, are gone from the thermometer too, so
// the next briefing shows an empty one.
TEST(Thermometer, EmptyOnceAFailedOrFinishedTaskHasRemovedItsLemmings) {
    const std::function<void(GameState&)> ends[] = {TaskTopOut, FinishTask};
    for (const auto& end : ends) {
        RunStartedTask(8, [&](GameState& game) {  // task 9 has lemmings to kill
            ASSERT_GT(LemmingCount, 0);
            ASSERT_GT(ThermometerRed(), 0);
            end(game);
            EXPECT_EQ(ThermometerRed(), 0);
        });
    }
}

// Task 6 counts its twenty pieces down on the panel.
TEST(PanelCounters, CubesLeftCountDownWithEveryLock) {
    RunStartedTask(5, [&](GameState& game) {
        const std::vector<uint8_t> atStart = Field(kCubesLeftField);
        CountTaskLock(game);
        const std::vector<uint8_t> afterLock = Field(kCubesLeftField);
        EXPECT_EQ(atStart, Drawn(kCubesLeftField, [] { ShowCubesLeft(20); }));
        EXPECT_EQ(afterLock, Drawn(kCubesLeftField, [] { ShowCubesLeft(19); }));
        EXPECT_NE(atStart, afterLock);
    });
}

// Task 4 asks one clear of each size: a four-row clear takes the four-row count only.
TEST(PanelCounters, TheQuotaShownAfterAClear) {
    RunStartedTask(3, [&](GameState& game) {
        const std::vector<uint8_t> atStart = Field(kQuotaField);
        CountTaskRows(game, 4, 0);
        const std::vector<uint8_t> afterClear = Field(kQuotaField);
        const std::array<uint8_t, 4> all = {1, 1, 1, 1}, left = {1, 1, 1, 0};
        EXPECT_EQ(atStart, Drawn(kQuotaField, [&] { ShowQuota(all.data()); }));
        EXPECT_EQ(afterClear, Drawn(kQuotaField, [&] { ShowQuota(left.data()); }));
        EXPECT_NE(atStart, afterClear);
        RemoveAllLemmings(game);
    });
}

}  // namespace
