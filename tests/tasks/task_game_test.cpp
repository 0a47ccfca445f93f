// Whole Task games on the headless machine, played through the real keyboard handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/keyboard_handler.h"
#include "tests/tasks/task_machine.h"

namespace {

// Whether the display shows a briefing: the curtain fills the well and a red title stands
// over it.
bool ShowsBriefing(const DisplaySnapshot& display) {
    const uint8_t* pixels = display.pixels;
    if (pixels[180 * 320 + 119] != 28 || pixels[4 * 320 + 200] != 28) return false;
    for (int y = 30; y < 40; ++y) {
        for (int x = 115; x < 205; ++x) {
            if (pixels[y * 320 + x] == 4) return true;
        }
    }
    return false;
}

std::vector<uint8_t> TitleArea(const DisplaySnapshot& display) {
    std::vector<uint8_t> area;
    for (int y = 30; y < 40; ++y) {
        area.insert(area.end(), display.pixels + y * 320 + 115, display.pixels + y * 320 + 205);
    }
    return area;
}

// Watches the display every 10 ms and keeps one snapshot of every briefing shown.
struct BriefingWatch {
    std::vector<std::vector<uint8_t>> titles;
    bool showing = false;

    void Add(std::vector<ScriptEvent>& events, uint32_t untilMs) {
        for (uint32_t at = 0; at < untilMs; at += 10) {
            events.push_back(At(at, [this] { Look(); }));
        }
    }
    void Look() {
        const DisplaySnapshot display = TestDisplay();
        const bool now = ShowsBriefing(display);
        if (now && !showing) {
            titles.push_back(TitleArea(display));
            SaveShot(display, "drop_game_briefing_" + std::to_string(titles.size()));
        }
        showing = now;
    }
};

// Holding the drop key from the first briefing on stacks every piece in the middle of the
// well: each task tops out and fails. Three lives last for three failed tasks; the fourth
// top-out ends the game.
TEST(TaskGame, HeldDropFailsFourTasksAndTheFourthTopOutEndsTheGame) {
    ScoreEntry entry;
    std::vector<ScriptEvent> events;
    events.push_back(KeyDown(1500, "Space"));
    BriefingWatch watch;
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

}  // namespace
