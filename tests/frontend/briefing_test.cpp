// SPDX-License-Identifier: GPL-2.0-or-later
// The task briefing: the title with the task's number and one line per goal, centred on the
// well, drawn over whatever the curtain left there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/task_briefing.h"
#include "gfx/frame_buffer.h"
#include "gfx/text.h"
#include "tests/support/task_list.h"
#include "tests/support/task_machine.h"

namespace {

// The background behind both the expected and the shown screen. Text left over from an earlier
// drawing is painted over before each comparison, and a pixel the briefing changes outside its
// lines shows up as a difference.
constexpr uint8_t kCurtainGrey = 27;

struct Line {
    int y;
    std::string text;
    uint8_t colour;
};

void Curtain() {
    FillRect(100, 0, 219, 199, kCurtainGrey);
}

// Returns a copy, because the expected and the shown picture are drawn into the same frame buffer
// one after the other.
std::vector<uint8_t> Screen() {
    return std::vector<uint8_t>(FrameBuffer(), FrameBuffer() + kScreenWidth * kScreenHeight);
}

// The lines drawn one by one, each centred on x 160 with its shadow in yellow.
std::vector<uint8_t> Expected(const std::vector<Line>& lines) {
    Curtain();
    for (const Line& line : lines) {
        // The half width is rounded down, so a text 61 pixels wide starts at x 160 - 30 = 130.
        const int width = TextWidth(line.text.c_str(), &GlobalFont);
        DrawText(int16_t(160 - width / 2), int16_t(line.y), line.text.c_str(), line.colour, 14,
                 &GlobalFont, 1);
    }
    return Screen();
}

// The task counts from 0 while the title counts from 1: passing 9 shows "Task 10". The record is
// passed separately, so a test can pair any number with goals of its own.
std::vector<uint8_t> Briefing(uint8_t task, const uint8_t* record) {
    Curtain();
    ShowBriefingOf(task, record);
    return Screen();
}

// The lines of a task from the words of the task list, in the briefing's order.
std::vector<Line> LinesOf(int task) {
    // The goals come from the wording in the task list and not from the record's goal byte, so the
    // two sources check each other.
    const Goals goals = ParseGoals(kTasks[task].goals);
    std::vector<Line> lines = {{30, "Task " + std::to_string(task + 1), 4}};
    int y = 60;
    // Each line added moves the next one down by 15, so the goals present close up at 60, 75, 90
    // without gaps for missing ones.
    const auto add = [&](const char* text, uint8_t colour) {
        lines.push_back({y, text, colour});
        y += 15;
    };
    // The order of these tests is the order of the lines on the screen; the bonus line comes last,
    // in the title's colour.
    if (goals.bits & GoalQuota) add("Fulfill your quota", 0);
    if (goals.bits & GoalSurvive) add("Survive cubes", 0);
    if (goals.bits & GoalRocks) add("Destroy all rocks", 0);
    if (goals.bits & GoalKill) add("Kill lemmings", 0);
    if (goals.bits & GoalSave) add("Save lemmings", 0);
    if (goals.bonus) add("BONUS ROUND!", 4);
    return lines;
}

TEST(Briefing, EveryTaskShowsItsNumberAndGoals) {
    RunOnGameScreen([] {
        for (int task = 0; task < kTaskCount; ++task) {
            // Expected draws on the real screen, so its copy is taken first and the curtain is
            // laid again before the briefing is shown.
            const std::vector<uint8_t> expected = Expected(LinesOf(task));
            Curtain();
            ShowTaskBriefing(uint8_t(task));
            EXPECT_TRUE(Screen() == expected) << "task " << task + 1;
        }
    });
}

TEST(Briefing, Task10ShowsBothDigits) {
    RunOnGameScreen([] {
        const std::vector<uint8_t> shown = Briefing(9, TaskRecordOf(9));
        // The shot has to come before the comparisons, since Expected draws over the briefing.
        SaveShot(TestDisplay(), "briefing_task10");
        EXPECT_TRUE(shown == Expected({{30, "Task 10", 4},
                                       {60, "Fulfill your quota", 0},
                                       {75, "Survive cubes", 0},
                                       {90, "BONUS ROUND!", 4}}));
        // A title cut to one digit must not match, which also shows that the comparison notices a
        // single character.
        EXPECT_FALSE(shown == Expected({{30, "Task 1", 4},
                                        {60, "Fulfill your quota", 0},
                                        {75, "Survive cubes", 0},
                                        {90, "BONUS ROUND!", 4}}));
    });
}

TEST(Briefing, ABonusOnlyTaskShowsBonusRoundOnTheFirstGoalLine) {
    uint8_t record[90] = {};
    // With no other goal set, the bonus line moves up to y 60, the first goal position.
    record[kTaskGoalByteOffset] = kGoalByteBonus;
    RunOnGameScreen([&] {
        EXPECT_TRUE(Briefing(14, record) ==
                    Expected({{30, "Task 15", 4}, {60, "BONUS ROUND!", 4}}));
    });
}

TEST(Briefing, ATaskWithoutGoalsShowsOnlyItsTitle) {
    uint8_t record[90] = {};
    // An all-zero record has no goal lines, so nothing but the title may change the curtain.
    RunOnGameScreen([&] { EXPECT_TRUE(Briefing(49, record) == Expected({{30, "Task 50", 4}})); });
}

}  // namespace
