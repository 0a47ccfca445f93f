// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/task_player.h"

#include "game/playfield.h"
#include "lemmings/lemmings.h"
#include "tests/support/game_player.h"

namespace {

// Copies the 90 by 10 pixel block at columns 115 to 204 and rows 30 to 39, 900 bytes in all, so
// that titles can be compared by value after the screen has moved on.
std::vector<uint8_t> TitleArea(const DisplaySnapshot& display) {
    std::vector<uint8_t> area;
    for (int y = 30; y < 40; ++y) {
        area.insert(area.end(), display.pixels + y * 320 + 115, display.pixels + y * 320 + 205);
    }
    return area;
}

}  // namespace

bool ShowsBriefing(const DisplaySnapshot& display) {
    const uint8_t* pixels = display.pixels;
    if (display.mode != DisplayMode::kGraphics) return false;
    // Two single pixels, at (119, 180) and (200, 4), stand for the whole curtain. Both must have
    // colour 28 before the title area is searched for colour 4.
    if (pixels[180 * 320 + 119] != 28 || pixels[4 * 320 + 200] != 28) return false;
    for (int y = 30; y < 40; ++y) {
        for (int x = 115; x < 205; ++x) {
            if (pixels[y * 320 + x] == 4) return true;
        }
    }
    return false;
}

// The actions hold `this`, so the watch must stay at the same address until the run ends. The end
// is exclusive: `untilMs` 100 gives ten looks, at 0 to 90.
void BriefingWatch::Add(std::vector<ScriptEvent>& events, uint32_t untilMs) {
    for (uint32_t at = 0; at < untilMs; at += 10) events.push_back(At(at, [this] { Look(); }));
}

void BriefingWatch::Look() {
    const DisplaySnapshot display = TestDisplay();
    const bool now = ShowsBriefing(display);
    // Only the change from hidden to shown counts, so a briefing that stays up over many looks
    // adds one title.
    if (now && !showing) {
        titles.push_back(TitleArea(display));
        SaveShot(display, name + "_briefing_" + std::to_string(titles.size()));
    }
    showing = now;
}

void Player::Add(std::vector<ScriptEvent>& events, uint32_t fromMs, uint32_t untilMs) {
    for (uint32_t at = fromMs; at < untilMs; at += 20) {
        events.push_back(At(at, [this] { Act(); }));
    }
}

void Player::Act() {
    // Taken before the look, so that a larger count afterwards means a briefing appeared in this
    // very act.
    const size_t briefings = watch.titles.size();
    watch.Look();
    if (watch.titles.size() > briefings) linesAtBriefing.push_back(entry->lines);
    // A tap spans two acts, the make in one and the break in the next, 20 ms later; a plan of
    // three taps thus takes six acts.
    if (keyDown) {
        PostScanKey(taps.front(), false);
        // Once dropped, the next piece at the top is a new one.
        if (taps.front() == kScanSpace) planned = false;
        taps.erase(taps.begin());
        keyDown = false;
        return;
    }
    if (watch.showing) {
        // Taps left over from the last piece are dropped here. No key is down at this point,
        // because the branch above has returned otherwise.
        taps = {kScanLeft};
        planned = false;
    } else if (!planned && PieceRedrawEnabled && CurrentPiece.row == 0) {
        Plan();
        planned = true;
    }
    if (taps.empty()) return;
    PostScanKey(taps.front(), true);
    keyDown = true;
}

void Player::Plan() {
    const Well well = ReadWell(TestDisplay().pixels, CurrentPiece);
    taps = PlacementKeys(ChoosePlacement(well, CurrentPiece.cells, 1), CurrentPiece.column);
    taps.push_back(kScanSpace);
}
