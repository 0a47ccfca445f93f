// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/task_list.h"

#include <sstream>
#include <string>

// Lists the expected facts of each task in task order and turns the goals wording into flags and a
// count. A row reads quota, cubes, rocks, lemmings, goals: the third asks for 5, 3, 1 and 0, and
// its layout holds 20 cubes, no rocks and 10 lemmings. No row names both rocks and survive, which
// matters because ParseGoals has room for one counted goal and a second would replace the first.
const TaskFacts kTasks[kTaskCount] = {
    {{10, 0, 0, 0}, 0, 0, 0, "quota"},
    {{3, 2, 1, 0}, 0, 30, 0, "quota, rocks 4"},
    {{5, 3, 1, 0}, 20, 0, 10, "quota, kill"},
    {{1, 1, 1, 1}, 14, 22, 0, "quota, rocks 4"},
    {{0, 0, 0, 0}, 18, 0, 10, "save"},
    {{0, 0, 0, 0}, 0, 0, 0, "survive 20"},
    {{10, 5, 3, 1}, 0, 20, 0, "quota, rocks 4"},
    {{10, 5, 0, 0}, 30, 2, 0, "quota, rocks 1"},
    {{0, 0, 0, 0}, 18, 2, 16, "rocks 1, kill"},
    {{5, 0, 0, 0}, 0, 0, 0, "quota, survive 40, bonus round"},
    {{20, 10, 5, 2}, 68, 0, 0, "quota"},
    {{0, 0, 0, 0}, 0, 15, 10, "rocks 5, kill"},
    {{0, 0, 0, 0}, 0, 45, 0, "rocks 9"},
    {{16, 8, 4, 2}, 52, 2, 0, "quota, rocks 1"},
    {{1, 1, 1, 1}, 22, 0, 4, "quota, kill"},
    {{0, 0, 0, 0}, 72, 0, 0, "save"},
    {{0, 0, 0, 0}, 0, 26, 12, "rocks 8, kill"},
    {{10, 0, 0, 0}, 14, 0, 0, "quota, survive 40"},
    {{0, 0, 0, 0}, 27, 4, 0, "rocks 4"},
    {{99, 0, 0, 0}, 0, 0, 0, "quota, bonus round"},
    {{1, 2, 3, 4}, 74, 0, 0, "quota"},
    {{20, 10, 5, 0}, 52, 0, 0, "quota"},
    {{1, 9, 1, 7}, 38, 0, 0, "quota"},
    {{0, 0, 0, 0}, 22, 11, 8, "rocks 7, kill"},
    {{15, 0, 0, 0}, 18, 0, 0, "quota, survive 60"},
    {{0, 0, 0, 0}, 22, 0, 8, "save"},
    {{0, 0, 0, 0}, 0, 25, 0, "rocks 5"},
    {{1, 2, 3, 5}, 24, 0, 0, "quota"},
    {{0, 0, 0, 0}, 0, 30, 0, "rocks 7"},
    {{0, 0, 0, 0}, 45, 0, 10, "kill, bonus round"},
    {{0, 0, 0, 0}, 61, 0, 0, "save"},
    {{0, 0, 0, 0}, 0, 41, 0, "rocks 9"},
    {{0, 0, 0, 3}, 24, 0, 6, "quota, kill"},
    {{10, 10, 10, 0}, 80, 0, 0, "quota"},
    {{0, 0, 0, 0}, 32, 0, 0, "survive 40"},
    {{0, 0, 0, 0}, 6, 58, 8, "rocks 11, kill"},
    {{0, 0, 0, 0}, 50, 1, 0, "rocks 1, save"},
    {{1, 1, 1, 1}, 9, 17, 18, "quota, rocks 13, kill"},
    {{0, 0, 0, 10}, 59, 0, 0, "quota"},
    {{1, 1, 1, 1}, 20, 0, 0, "quota, survive 100, bonus round"},
    {{0, 0, 0, 0}, 25, 0, 16, "kill"},
    {{1, 2, 4, 8}, 2, 34, 7, "quota, rocks 15"},
    {{0, 0, 0, 0}, 53, 0, 3, "save"},
    {{2, 8, 3, 1}, 61, 0, 0, "quota, kill"},
    {{7, 5, 3, 1}, 16, 0, 0, "quota, survive 140"},
    {{1, 9, 9, 6}, 46, 0, 7, "quota, kill"},
    {{0, 0, 0, 0}, 24, 64, 0, "rocks 15, save"},
    {{0, 0, 0, 7}, 69, 0, 0, "quota"},
    {{0, 0, 0, 0}, 67, 14, 6, "rocks 12, kill"},
    {{50, 0, 0, 0}, 22, 0, 0, "quota, survive 200, kill, bonus round"},
};

Goals ParseGoals(const char* text) {
    Goals goals;
    std::istringstream words(text);
    std::string word;
    // Words are split at white space and lose a trailing comma, so "quota," matches "quota". Words
    // that match nothing, such as the "round" after "bonus", are skipped without an error.
    while (words >> word) {
        if (!word.empty() && word.back() == ',') word.pop_back();
        if (word == "quota") goals.bits |= GoalQuota;
        if (word == "kill") goals.bits |= GoalKill;
        if (word == "save") goals.bits |= GoalSave;
        if (word == "bonus") goals.bonus = true;
        if (word == "rocks" || word == "survive") {
            int count = 0;
            // Takes the number out of the stream together with its word. In "rocks 13, kill" the
            // read stops at the comma, which then arrives as a word of its own, is stripped to
            // nothing and matches no goal. The count is an int because reading into a uint8_t
            // would take a single character.
            words >> count;
            goals.bits |= word == "rocks" ? GoalRocks : GoalSurvive;
            goals.kind = word == "rocks" ? kCountedRocks : kCountedSurvive;
            // Counts must stay within 255 to survive the narrowing; the largest in the table is
            // 200.
            goals.remaining = uint8_t(count);
        }
    }
    return goals;
}
