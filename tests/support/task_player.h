// SPDX-License-Identifier: GPL-2.0-or-later
// A watcher of task briefings and a player that reads the well from the screen and plays
// through the real keyboard handler, for whole Task games on the headless machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lemmings/score_tables.h"
#include "tests/support/test_machine.h"

// Whether the display shows a briefing: the curtain fills the well and a red title stands
// over it.
bool ShowsBriefing(const DisplaySnapshot& display);

// Watches the display and keeps the title of every briefing shown, saving a shot of each
// as NAME_briefing_N.
struct BriefingWatch {
    std::string name;
    std::vector<std::vector<uint8_t>> titles;
    bool showing = false;

    // A look every 10 ms until `untilMs`.
    void Add(std::vector<ScriptEvent>& events, uint32_t untilMs);
    void Look();
};

// Every 20 ms: ends a briefing with Left; for every new piece chooses a place, taps the
// turns and moves, then drops it.
struct Player {
    BriefingWatch watch;
    ScoreEntry* entry = nullptr;            // the game's entry, read for its lines
    std::vector<uint16_t> linesAtBriefing;  // the entry's lines when each briefing came

    void Add(std::vector<ScriptEvent>& events, uint32_t fromMs, uint32_t untilMs);
    void Act();

  private:
    void Plan();
    std::vector<uint8_t> taps;  // scan codes still to send, each a make then a break
    bool keyDown = false;
    bool planned = false;
};
