// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontend/task_briefing.h"

#include "assets/palette.h"
#include "frontend/task_record.h"
#include "gfx/text.h"

namespace {

// Writes a task's title and one centred line for each kind of goal its record holds.
// ShowTaskBriefing looks the record up and hands it to ShowBriefingOf, which reads the quota
// counts and the goal byte.
constexpr uint8_t kTitleColour = kColourRed;
constexpr uint8_t kGoalColour = kColourBlack;
constexpr uint8_t kBonusColour = kColourRed;
constexpr uint8_t kShadowColour = kColourYellow;
constexpr int16_t kSpacing = 1;
// "Task " and up to two digits.
constexpr uint8_t kTitleSize = 8;

void DrawCentred(int16_t y, const char* text, uint8_t colour) {
    const int16_t x = int16_t(kBriefingCentreX - TextWidth(text, &GlobalFont) / 2);
    DrawText(x, y, text, colour, kShadowColour, &GlobalFont, kSpacing);
}

// "Task " followed by the task's number 1..50.
void TaskTitle(uint8_t task, char* title) {
    const char prefix[] = "Task ";
    uint8_t length = 0;
    for (const char* c = prefix; *c; ++c) title[length++] = *c;
    const uint8_t number = uint8_t(task + 1);
    // Task 8 gives "Task 9" and task 49 gives "Task 50", which with its terminator fills
    // kTitleSize. A third digit has no room.
    if (number >= 10) title[length++] = char('0' + number / 10);
    title[length++] = char('0' + number % 10);
    title[length] = '\0';
}

bool HasQuota(const uint8_t* record) {
    for (uint8_t k = 0; k < kQuotaKinds; ++k) {
        if (record[kTaskQuotaOffset + k]) return true;
    }
    return false;
}

}  // namespace

void ShowTaskBriefing(uint8_t task) {
    ShowBriefingOf(task, TaskRecordOf(task));
}

void ShowBriefingOf(uint8_t task, const uint8_t* record) {
    char title[kTitleSize];
    TaskTitle(task, title);
    DrawCentred(kBriefingTitleY, title, kTitleColour);

    const uint8_t goalByte = record[kTaskGoalByteOffset];
    int16_t y = kBriefingFirstGoalY;
    // `y` is captured by reference and moves on only when a line is drawn, so goals the task lacks
    // leave no gap.
    const auto line = [&y](const char* text, uint8_t colour) {
        DrawCentred(y, text, colour);
        y = int16_t(y + kBriefingLineStep);
    };
    if (HasQuota(record)) line("Fulfill your quota", kGoalColour);
    // The high bits hold the count. At 0 there is no counted goal, whatever the survive bit says;
    // otherwise that bit chooses between cubes and rocks.
    if (goalByte >> kGoalByteCountShift) {
        line(goalByte & kGoalByteSurvive ? "Survive cubes" : "Destroy all rocks", kGoalColour);
    }
    if (goalByte & kGoalByteKill) line("Kill lemmings", kGoalColour);
    if (goalByte & kGoalByteSave) line("Save lemmings", kGoalColour);
    if (goalByte & kGoalByteBonus) line("BONUS ROUND!", kBonusColour);
}
