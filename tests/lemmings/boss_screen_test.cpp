// SPDX-License-Identifier: GPL-2.0-or-later
// The boss screen in a played Task game: Tab hides the game behind the text page, only Esc
// brings the same picture back, the game goes on, and the music switch is kept.
#include "assets/boss_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "assets/palette.h"
#include "game/keyboard_handler.h"
#include "lemmings/animation_tick.h"
#include "pc/host_api/machine_config.h"
#include "runtime/dos_bios.h"
#include "sound/music.h"
#include "sound/sound_config.h"
#include "tests/support/task_machine.h"
#include "tests/support/task_player.h"

namespace {

// The first briefing ends with Left at 1500 ms; the first piece of task 1 then falls.
constexpr uint32_t kBriefingKeyMs = 1500;
// The times must keep this order: briefing key, Tab, Esc, then the quitting Esc. The latest check
// after kEscMs comes 2000 ms later, at 6500 ms, and has to stay before kQuitMs, or it would look
// at a game that is already being left.
constexpr uint32_t kTabMs = 3000;
constexpr uint32_t kEscMs = 4500;
constexpr uint32_t kQuitMs = 7000;

// The screen and the falling piece of the same moment, kept together because DifferentPixels needs
// the piece's place to know which pixels to skip.
struct Shown {
    DisplaySnapshot display;
    Piece piece;
};

Shown Take() {
    return {TestDisplay(), CurrentPiece};
}

// Cells are 9 pixels wide and 8 high, and column 0 starts at x = 115. With piece.column 4 and
// cell.dx 1, left is 115 + 9 * 5 = 160, so the cell covers x = 160 to 168.
bool InPiece(const Piece& piece, int x, int y) {
    for (const CellOffset& cell : piece.cells) {
        const int left = 115 + 9 * (piece.column + cell.dx), top = 8 * (piece.row + cell.dy);
        if (x >= left && x < left + 9 && y >= top && y < top + 8) return true;
    }
    return false;
}

// The tick's own drawings: the candle flame and the panel walker.
bool Animated(int x, int y) {
    return (x >= 236 && x < 245 && y >= 159 && y < 173) || (x >= 55 && x < 60 && y >= 73 && y < 81);
}

// The pixels that differ, leaving out the falling piece (it may fall a row once the game
// goes on) and what the animation tick draws.
int DifferentPixels(const Shown& before, const Shown& after) {
    int differences = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            // Both places of the piece are skipped: a piece that fell a row uncovers old cells and
            // covers new ones, so masking only one place would count the other as a difference.
            if (InPiece(before.piece, x, y) || InPiece(after.piece, x, y) || Animated(x, y))
                continue;
            differences += before.display.pixels[y * 320 + x] != after.display.pixels[y * 320 + x];
        }
    }
    return differences;
}

// The mode is compared as well as the text, so a page that is in memory while the graphics screen
// is up does not count as shown.
bool ShowsTheTextPage(const DisplaySnapshot& display) {
    return display.mode == DisplayMode::kText &&
           std::memcmp(display.text, BossTextScreen, sizeof display.text) == 0;
}

// The game's keyboard handler is in force from the game screen to the game-over picture.
bool InTheGame() {
    return GetVector(kKeyboardVector) == &KeyboardHandler;
}

// The tests append events with earlier times, such as Tab at 3000 ms, after these, so the list is
// not in time order.
std::vector<ScriptEvent> PlayUntilQuit() {
    std::vector<ScriptEvent> events;
    Press(events, kBriefingKeyMs, "Left");
    Press(events, kQuitMs, "Esc");
    Press(events, kQuitMs + 1000, "Enter");  // past the game-over picture
    return events;
}

class BossScreenTest : public testing::Test {
  protected:
    // These settings are globals that outlive a test. One test ends with the music off and another
    // lowers the heap limit; without the reset either would change the tests that run after it.
    void TearDown() override {
        ResetTestConfig();
        SetMusicEnabled(1);
        SoundEffectsOn = 1;
    }
    ScoreEntry entry;
};

TEST_F(BossScreenTest, TabShowsTheTextPageOnlyEscEndsItAndTheGameGoesOn) {
    Shown before, after;
    // The results start at values that fail the checks below, so a callback that never runs cannot
    // pass for a good result. The callbacks hold references to these locals, which must therefore
    // live until RunWholeGame returns.
    bool textShown = false, textStayed = false, animationStopped = false;
    uint16_t musicDuring = 1;
    std::vector<ScriptEvent> events = PlayUntilQuit();
    // One millisecond before Tab, so that as little as possible can move between this picture and
    // the one the page hides.
    events.push_back(At(kTabMs - 1, [&] { before = Take(); }));
    Press(events, kTabMs, "Tab");
    events.push_back(At(kTabMs + 200, [&] {
        textShown = ShowsTheTextPage(TestDisplay());
        musicDuring = MusicOn;
        animationStopped = AnimationEnabled == 0;
        SaveShot(TestDisplay(), "boss_text_page");
    }));
    // Twelve keys 100 ms apart run from 3300 to 4400 ms, just ahead of the check at 4490. One more
    // key would land on kEscMs itself, after that check.
    uint32_t at = kTabMs + 300;
    for (const char* key : {"Left", "Right", "Up", "Down", "Space", "Enter", "Backspace", "Grave",
                            "Tab", "a", "F1", "Del"}) {
        Press(events, at, key);
        at += 100;
    }
    events.push_back(At(kEscMs - 10, [&] { textStayed = ShowsTheTextPage(TestDisplay()); }));
    Press(events, kEscMs, "Esc");
    events.push_back(At(kEscMs + 100, [&] {
        after = Take();
        SaveShot(after.display, "boss_back_to_game");
    }));
    Piece later{};
    bool gameGoesOn = false;
    // Two seconds give the piece time to fall further. The row comparison below relies on the same
    // piece still falling, since a new one would start again near the top.
    events.push_back(At(kEscMs + 2000, [&] {
        later = CurrentPiece;
        gameGoesOn = InTheGame();
    }));

    // The callbacks run during this call, so the captured values mean something only after it.
    const double endedAt = RunWholeGame(kGameTask, entry, events);

    EXPECT_TRUE(textShown);
    EXPECT_TRUE(textStayed) << "a key other than Esc ended the text page";
    EXPECT_TRUE(animationStopped);
    EXPECT_EQ(musicDuring, 0);
    // Fatal, because comparing pixels says nothing if the text page is still up.
    ASSERT_EQ(after.display.mode, DisplayMode::kGraphics);
    EXPECT_EQ(DifferentPixels(before, after), 0);
    EXPECT_EQ(std::memcmp(after.display.palette, GamePalette, 768), 0);
    EXPECT_GT(later.row, after.piece.row) << "the piece falls on";
    // Grave, which switches the music off in a later test, was among the keys pressed on the page,
    // so this also shows that it had no effect there.
    EXPECT_EQ(MusicOn, 1);
    EXPECT_EQ(SoundEffectsOn, 1) << "the sound key pressed on the text page acted";
    EXPECT_TRUE(gameGoesOn) << "the Esc that ended the text page also ended the game";
    // The game must last until the scripted quit at 7000 ms, not end with the Esc at 4500.
    EXPECT_GT(endedAt, double(kQuitMs));
}

// On a task briefing the boss key shows the text page within one tick, and Esc brings the
// briefing back as it was; the briefing then still waits for its key.
TEST_F(BossScreenTest, OnABriefingTabShowsThePageAtOnceAndEscBringsTheBriefingBack) {
    constexpr uint32_t kOnBriefingMs = 1200;
    constexpr uint32_t kOneTickMs = 55;
    Shown before, after;
    bool briefingBefore = false, textShown = false, briefingWaits = false;
    // PlayUntilQuit does not fit here: its Left at 1500 ms would fall while the page is up,
    // between Tab at 1200 and Esc at 2200.
    std::vector<ScriptEvent> events;
    events.push_back(At(kOnBriefingMs - 1, [&] {
        before = Take();
        briefingBefore = ShowsBriefing(before.display);
    }));
    Press(events, kOnBriefingMs, "Tab");
    events.push_back(
        At(kOnBriefingMs + kOneTickMs, [&] { textShown = ShowsTheTextPage(TestDisplay()); }));
    Press(events, kOnBriefingMs + 1000, "Esc");
    events.push_back(At(kOnBriefingMs + 1100, [&] { after = Take(); }));
    // A full second after the Esc at 2200 ms and before the Left at 3700, so only the Esc could
    // have ended the briefing by now.
    events.push_back(
        At(kOnBriefingMs + 2000, [&] { briefingWaits = ShowsBriefing(TestDisplay()); }));
    Press(events, kOnBriefingMs + 2500, "Left");
    Piece later{};
    events.push_back(At(kOnBriefingMs + 5000, [&] { later = CurrentPiece; }));
    Press(events, kQuitMs, "Esc");
    Press(events, kQuitMs + 1000, "Enter");

    RunWholeGame(kGameTask, entry, events);

    // If the first picture was not the briefing, the comparisons below would prove nothing.
    ASSERT_TRUE(briefingBefore);
    EXPECT_TRUE(textShown);
    ASSERT_EQ(after.display.mode, DisplayMode::kGraphics);
    EXPECT_EQ(DifferentPixels(before, after), 0);
    // Compared with the palette seen before Tab, not with GamePalette as in the running game.
    EXPECT_EQ(std::memcmp(after.display.palette, before.display.palette, 768), 0);
    EXPECT_TRUE(briefingWaits) << "the Esc that ended the page also ended the briefing";
    EXPECT_GT(later.row, 0) << "the first piece falls once the briefing is over";
}

// The Esc that ends the page may be held long enough to repeat: its repeats neither quit the
// game nor end the briefing that comes back.
TEST_F(BossScreenTest, AnEscHeldToLeaveThePageEndsNeitherTheGameNorTheBriefing) {
    constexpr uint32_t kHeldMs = 1500;
    {
        SCOPED_TRACE("in the game");
        bool gameGoesOn = false;
        std::vector<ScriptEvent> events = PlayUntilQuit();
        Press(events, kTabMs, "Tab");
        // Separate down and up events keep Esc pressed from 4500 to 6000 ms. The check follows at
        // 6200, before the quitting Esc at 7000 could hide a game that ended too early.
        events.push_back(KeyDown(kEscMs, "Esc"));
        events.push_back(KeyUp(kEscMs + kHeldMs, "Esc"));
        events.push_back(At(kEscMs + kHeldMs + 200, [&] { gameGoesOn = InTheGame(); }));
        RunWholeGame(kGameTask, entry, events);
        EXPECT_TRUE(gameGoesOn);
    }
    {
        SCOPED_TRACE("on a briefing");
        constexpr uint32_t kOnBriefingMs = 1200;
        bool briefingWaits = false;
        std::vector<ScriptEvent> events;
        Press(events, kOnBriefingMs, "Tab");
        // Here Esc is down from 2200 to 3700 ms and the briefing is checked at 3900. No key is
        // scripted to end it before the Left at 7000, so the quitting keys come later than in the
        // other tests.
        events.push_back(KeyDown(kOnBriefingMs + 1000, "Esc"));
        events.push_back(KeyUp(kOnBriefingMs + 1000 + kHeldMs, "Esc"));
        events.push_back(At(kOnBriefingMs + 1200 + kHeldMs,
                            [&] { briefingWaits = ShowsBriefing(TestDisplay()); }));
        Press(events, kQuitMs, "Left");
        Press(events, kQuitMs + 2000, "Esc");
        Press(events, kQuitMs + 3000, "Enter");
        RunWholeGame(kGameTask, entry, events);
        EXPECT_TRUE(briefingWaits);
    }
}

TEST_F(BossScreenTest, MusicSwitchedOffBeforeStaysOffAfter) {
    std::vector<ScriptEvent> events = PlayUntilQuit();
    // At 2500 ms the briefing is over, so the key reaches the game. musicBefore then confirms the
    // switch took effect before Tab; without that, the final check could pass for the wrong
    // reason.
    Press(events, kTabMs - 500, "Grave");
    uint16_t musicBefore = 1, musicAfter = 1;
    events.push_back(At(kTabMs - 10, [&] { musicBefore = MusicOn; }));
    Press(events, kTabMs, "Tab");
    Press(events, kEscMs, "Esc");
    events.push_back(At(kEscMs + 100, [&] { musicAfter = MusicOn; }));
    RunWholeGame(kGameTask, entry, events);
    EXPECT_EQ(musicBefore, 0);
    EXPECT_EQ(musicAfter, 0);
}

TEST_F(BossScreenTest, WithoutMemoryForTheCopyTheKeyDoesNothing) {
    // A 320 x 200 picture at one byte a pixel takes 64000 bytes, more than this limit. It has to
    // be set before the game starts.
    Config().heap_limit = 60000;
    Shown before, after;
    uint8_t bossRequest = 1;
    std::vector<ScriptEvent> events = PlayUntilQuit();
    events.push_back(At(kTabMs - 1, [&] { before = Take(); }));
    Press(events, kTabMs, "Tab");
    events.push_back(At(kTabMs + 200, [&] {
        after = Take();
        bossRequest = ControlFlags.BossRequest;
    }));
    Piece later{};
    events.push_back(At(kTabMs + 2000, [&] { later = CurrentPiece; }));
    const double endedAt = RunWholeGame(kGameTask, entry, events);
    EXPECT_EQ(after.display.mode, DisplayMode::kGraphics);
    EXPECT_EQ(DifferentPixels(before, after), 0);
    // The refused request must be cleared too, not left pending. bossRequest starts at 1, so the
    // check fails if the callback never ran.
    EXPECT_EQ(bossRequest, 0);
    EXPECT_GT(later.row, after.piece.row) << "the piece falls on";
    EXPECT_GT(endedAt, double(kQuitMs));
}

}  // namespace
