// SPDX-License-Identifier: GPL-2.0-or-later
// The menu loop: its keys and buttons, Task mode, the limits of level and height, and the
// high-score display that stands in when nobody touches the menu.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frontend/main_menu.h"
#include "frontend/menu_screens.h"
#include "gfx/frame_buffer.h"
#include "gfx/mouse.h"
#include "pc/host_api/host_io.h"
#include "pc/host_api/machine_config.h"
#include "pc/memory.h"
#include "sound/music.h"
#include "sound/sample_playback.h"
#include "sound/sound_config.h"
#include "tests/frontend/menu_fixture.h"

namespace {

using MenuTest = FrontendTest;

// Mode, level and height in the order of the expected lists below. The defaulted comparison lets
// EXPECT_EQ compare whole vectors of them.
struct Settings {
    uint8_t mode, level, height;
    bool operator==(const Settings&) const = default;
};

// Reads the global ScoreImage, so a script event can take a snapshot while the menu runs, and a
// test can still read the final state once the program has ended.
Settings Current() {
    return {ScoreImage.mode, ScoreImage.level, ScoreImage.height};
}

// The low 16 bits of the BIOS tick count, low byte first: bytes 22h and 02h give 0222h, or 546.
// The value wraps after 65535, so differences have to be cut to 16 bits as well.
uint16_t BiosTicks() {
    const uint8_t* ticks = PhysicalPointer(kBiosDataAddress + 0x6C);
    return uint16_t(ticks[0] | ticks[1] << 8);
}

// The menu's fields as the screen shows them.
std::vector<uint8_t> LevelField() {
    return ScreenRect(69, 113, 148, 122);
}
std::vector<uint8_t> Gauge() {
    return ScreenRect(191, 100, 203, 122);
}

// Keys pressed one after another, far enough apart for each button's press and release.
uint32_t PressAll(std::vector<ScriptEvent>& events, uint32_t t, const char* key, int times) {
    // This only adds to the script; nothing is pressed until RunTestProgram plays it. The returned
    // time is the first free slot: 26 presses from 400 take the times 400 to 5400 and return 5600.
    for (int i = 0; i < times; ++i, t += 200) Press(events, t, key);
    return t;
}

// A score file image with chosen menu settings. It takes effect only if it is sealed and written
// before the program starts, and the name must fit playerName with its terminating zero, as strcpy
// checks no length.
ScoreFile FileWith(uint8_t mode, uint8_t level, uint8_t height, const char* name) {
    ScoreFile image;
    SetDefaultScoreFile(image);
    image.mode = mode;
    image.level = level;
    image.height = height;
    std::strcpy(image.playerName, name);
    return image;
}

}  // namespace

TEST_F(MenuTest, LevelAndHeightStopAtTheirLimits) {
    std::vector<Settings> seen;
    std::vector<ScriptEvent> events;
    uint32_t t = 400;
    for (const char* key : {"Right", "Left", "Up", "Down"}) {
        // 26 presses are more than either range needs. Level reaches 9 and height 23 with presses
        // to spare, so a value that wrapped or ran past its end would show in the snapshot.
        t = PressAll(events, t, key, 26);
        events.push_back(At(t, [&] { seen.push_back(Current()); }));
    }
    // The menu runs until the player quits, so the script has to end with Esc for MenuProgram to
    // return.
    Press(events, t, "Esc");
    RunTestProgram(MenuProgram, events);
    EXPECT_EQ(seen, (std::vector<Settings>{{0, 9, 0}, {0, 0, 0}, {0, 0, 23}, {0, 0, 0}}));
}

TEST_F(MenuTest, TaskModeShowsWhatAndAnEmptyGaugeAndKeepsLevelAndHeight) {
    WriteFileBytes(kScoreFileName, SealedScoreFile(FileWith(0, 3, 5, "")));
    std::vector<uint8_t> killLevel, killGauge, taskLevel, taskGauge, backLevel, backGauge;
    std::vector<Settings> seen;
    std::vector<uint8_t> pressed;
    std::vector<bool> clicking;
    seen.clear();
    pressed.clear();
    clicking.clear();
    std::vector<ScriptEvent> events;
    events.push_back(At(300, [&] {
        killLevel = LevelField();
        killGauge = Gauge();
    }));
    // Tab steps the mode from 0 through 1 to 2, which is Task mode. The single Tab further down
    // wraps it from 2 back to 0.
    uint32_t t = PressAll(events, 400, "Tab", 2);
    events.push_back(At(t, [&] {
        seen.push_back(Current());
        taskLevel = LevelField();
        taskGauge = Gauge();
    }));
    // In Task mode the arrows still press their buttons, but change nothing.
    const uint8_t ids[] = {kActionLevelUp, kActionLevelDown, kActionHeightUp, kActionHeightDown};
    const char* keys[] = {"Right", "Left", "Up", "Down"};
    for (int i = 0; i < 4; ++i, t += 200) {
        Press(events, t, keys[i]);
        // The events run long after this loop has ended, so each lambda takes its own copy of the
        // id. The vectors are captured by reference and outlive the run.
        const uint8_t id = ids[i];
        // Three looks at one key press: the click sound is still playing after 5 ms, the button is
        // down after 50 ms and up again after 180 ms, before the next key at 200 ms.
        events.push_back(At(t + 5, [&] { clicking.push_back(!IsSampleFinished()); }));
        events.push_back(
            At(t + 50, [&pressed, id] { pressed.push_back(FindButton(id, ButtonList)->pressed); }));
        events.push_back(At(
            t + 180, [&pressed, id] { pressed.push_back(FindButton(id, ButtonList)->pressed); }));
    }
    events.push_back(At(t, [&] {
        seen.push_back(Current());
        EXPECT_EQ(LevelField(), taskLevel);
        EXPECT_EQ(Gauge(), taskGauge);
    }));
    t = PressAll(events, t + 100, "Tab", 1);
    events.push_back(At(t, [&] {
        seen.push_back(Current());
        backLevel = LevelField();
        backGauge = Gauge();
    }));
    Press(events, t + 100, "Esc");
    // The reference picture is drawn in the same run, after the menu has ended, because it needs
    // the screen set up and must not disturb the fields the events read.
    RunTestProgram(
        [&] {
            MenuProgram();
            // What the Task mode fields must show.
            ShowLevelChoice(kTaskLevelIndex);
            const std::vector<uint8_t> what = LevelField();
            EXPECT_EQ(taskLevel, what);
            EXPECT_NE(killLevel, what);
            return 0;
        },
        events);
    EXPECT_EQ(seen, (std::vector<Settings>{{2, 3, 5}, {2, 3, 5}, {0, 3, 5}}));
    // 16 is the colour of an empty gauge row, so the whole gauge is empty although the stored
    // height is still 5.
    EXPECT_EQ(taskGauge, std::vector<uint8_t>(taskGauge.size(), 16));
    EXPECT_EQ(killLevel, backLevel);
    EXPECT_EQ(killGauge, backGauge);
    EXPECT_NE(killGauge, taskGauge);
    EXPECT_EQ(pressed, (std::vector<uint8_t>{1, 0, 1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(clicking, std::vector<bool>(4, true));
}

TEST_F(MenuTest, IdleMenuGivesWayToTheHighScoresAfter546TicksAndBack) {
    WriteFileBytes(kScoreFileName, SealedScoreFile(FileWith(1, 4, 6, "Ann")));
    struct Sample {
        uint16_t tick;
        uint8_t showing;
    };
    std::vector<Sample> samples;
    // Both hold values of IdleStart, the tick from which the menu or the display counts its idle
    // time.
    uint16_t menuStart, scoresStart;
    std::vector<uint8_t> nameBefore, nameAfter;
    samples.clear();
    std::vector<ScriptEvent> events;
    events.push_back(At(1000, [&] {
        menuStart = IdleStart;
        nameBefore = ScreenRect(kNameX, kNameY, kNameX + 18, kNameY + 6);
    }));
    // 546 ticks at about 18.2 a second are 30 seconds, so the display comes near 30 s and goes
    // near 60 s, both inside this window. A tick lasts about 55 ms, so looking every 20 ms misses
    // none.
    for (uint32_t t = 29000; t < 63000; t += 20) {
        events.push_back(At(t, [&] {
            // The first look is recorded, and after it only changes of the flag. The whole run
            // therefore gives three samples: menu, high scores, menu.
            if (samples.empty() || samples.back().showing != ShowingHighScores) {
                samples.push_back({BiosTicks(), ShowingHighScores});
                // Zero marks the start as not yet taken. The first nonzero IdleStart seen while
                // the display is up then fills it, in this event or a later one.
                if (ShowingHighScores) scoresStart = 0;
            }
            if (ShowingHighScores && scoresStart == 0 && IdleStart != 0) scoresStart = IdleStart;
        }));
    }
    events.push_back(
        At(63500, [&] { nameAfter = ScreenRect(kNameX, kNameY, kNameX + 18, kNameY + 6); }));
    Press(events, 64000, "Esc");
    RunTestProgram(MenuProgram, events);
    // The test stops here on any other count, since the samples are indexed below. Three samples
    // also mean that the display was up at some time, so scoresStart has been set.
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0].showing, 0);
    EXPECT_EQ(samples[1].showing, 1);
    EXPECT_EQ(samples[2].showing, 0);
    // The cast keeps the difference right when the tick count wraps: from 65500 to 510 is also
    // 546.
    EXPECT_EQ(uint16_t(samples[1].tick - menuStart), 546);
    EXPECT_EQ(uint16_t(samples[2].tick - scoresStart), 546);
    EXPECT_EQ(Current(), (Settings{1, 4, 6}));
    EXPECT_EQ(std::string(ScoreImage.playerName), "Ann");
    EXPECT_EQ(nameAfter, nameBefore);
}

TEST_F(MenuTest, AKeyOrClickOnTheHighScoreDisplayOnlyBringsTheMenuBack) {
    std::vector<uint8_t> showing;
    showing.clear();
    std::vector<ScriptEvent> events;
    // 31 s idle: the high-score display. Enter only brings the menu back, it starts no game.
    Press(events, 31000, "Enter");
    events.push_back(At(31500, [&] { showing.push_back(ShowingHighScores); }));
    // Idle again, then a click on the spot of the Tab button.
    Click(events, 63000, 15, 104);
    events.push_back(At(63500, [&] { showing.push_back(ShowingHighScores); }));
    Press(events, 64000, "Tab");
    Press(events, 64300, "Esc");
    RunTestProgram(MenuProgram, events);
    EXPECT_EQ(showing, (std::vector<uint8_t>{0, 0}));
    // Mode 1 stands for a single step. Had the click at 63000 pressed the Tab button too, the mode
    // would be 2.
    EXPECT_EQ(Current(), (Settings{1, 0, 0})) << "only the last Tab acted on the menu";
    // The test began in a fresh directory, so a score file found now must have been written during
    // this run.
    EXPECT_FALSE(std::filesystem::exists(kScoreFileName)) << "a game was played";
}

TEST_F(MenuTest, ClicksOnTheButtonsDoWhatTheirKeysDo) {
    std::vector<Settings> seen;
    std::vector<ScriptEvent> events;
    struct ClickAt {
        int x, y;
    };
    // Tab, level up twice, height up twice, height down, level down; the corners of the
    // buttons count, a click beside them does nothing.
    const ClickAt clicks[] = {{7, 98},    {101, 98}, {114, 110}, {174, 98}, {187, 110},
                              {180, 118}, {86, 104}, {60, 60},   {99, 111}, {173, 112}};
    uint32_t t = 400;
    // The snapshot comes 190 ms after its click and 10 ms before the next one, so each entry in
    // seen belongs to one click.
    for (const ClickAt& c : clicks) {
        Click(events, t, c.x, c.y);
        events.push_back(At(t + 190, [&] { seen.push_back(Current()); }));
        t += 200;
    }
    Click(events, t, 193, 65);  // Esc
    RunTestProgram(MenuProgram, events);
    // The first seven clicks each change one value. The last three miss the buttons, two of them
    // by a pixel or two, so the state stays at {1, 1, 1}.
    EXPECT_EQ(seen, (std::vector<Settings>{{1, 0, 0},
                                           {1, 1, 0},
                                           {1, 2, 0},
                                           {1, 2, 1},
                                           {1, 2, 2},
                                           {1, 2, 1},
                                           {1, 1, 1},
                                           {1, 1, 1},
                                           {1, 1, 1},
                                           {1, 1, 1}}));
    EXPECT_EQ(MenuAction, kActionQuit);
}

TEST_F(MenuTest, WithoutAMouseTheKeyboardAloneDrivesTheMenu) {
    // Set before the run, so that the program finds no mouse when it starts.
    Config().has_mouse = false;
    std::vector<ScriptEvent> events;
    // With a mouse this click would press the Tab button, and together with the key below the mode
    // would end at 2 instead of 1.
    Click(events, 300, 15, 104);
    Press(events, 500, "Tab");
    Press(events, 700, "Right");
    Press(events, 900, "Up");
    Press(events, 1100, "Esc");
    RunTestProgram(MenuProgram, events);
    EXPECT_EQ(MousePresent, 0);
    EXPECT_EQ(Current(), (Settings{1, 1, 1}));
}

TEST_F(MenuTest, TheGraveKeySwitchesMusicAndEffectsTogether) {
    std::vector<ScriptEvent> events;
    std::vector<int> states;
    // Both switches in one number: 3 is both on, 2 music only, 1 effects only, 0 both off. The
    // expected 3, 0, 3 thus rules out a key that changes just one of them.
    events.push_back(At(300, [&] { states.push_back(MusicOn * 2 + SoundEffectsOn); }));
    Press(events, 400, "Grave");
    events.push_back(At(600, [&] { states.push_back(MusicOn * 2 + SoundEffectsOn); }));
    Press(events, 700, "Grave");
    events.push_back(At(900, [&] { states.push_back(MusicOn * 2 + SoundEffectsOn); }));
    Press(events, 1000, "Esc");
    RunTestProgram(MenuProgram, events);
    EXPECT_EQ(states, (std::vector<int>{3, 0, 3}));
    EXPECT_EQ(std::string(ScoreImage.playerName), "") << "the grave accent is not a letter";
}

// The menu knows the sound key by its place, scan code 29h, as the game does: on a German
// layout it is a dead key that gives no character, on others it types another one. A grave
// accent typed on another key is no sound key.
TEST_F(MenuTest, TheSoundKeyIsTheKeyLeftOfOneOnEveryLayout) {
    struct Case {
        const char* layout;
        uint8_t scanCode;
        uint8_t character;
        int toggles;
    };
    const Case cases[] = {
        {"dead key", 0x29, 0, 2},
        {"circumflex", 0x29, '^', 2},
        {"semicolon", 0x29, ';', 2},
        {"grave accent on the key left of Backspace", 0x0D, '`', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        std::vector<int> states;
        std::vector<ScriptEvent> events;
        for (uint32_t at : {400u, 700u}) {
            // The character is passed apart from the scan code, so a case can pair the same key
            // with any character, or with 0 for none. The case is captured by copy because the
            // event runs later.
            events.push_back(At(at, [c] { PostKey(c.scanCode, false, true, c.character); }));
            events.push_back(At(at + 30, [c] { PostKey(c.scanCode, false, false, 0); }));
            events.push_back(At(at + 200, [&] { states.push_back(MusicOn * 2 + SoundEffectsOn); }));
        }
        Press(events, 1000, "Esc");
        RunTestProgram(MenuProgram, events);
        const std::vector<int> toggled = {0, 3}, kept = {3, 3};
        // Two presses at 400 and 700 are looked at 200 ms after each. A sound key gives off and
        // then on again, {0, 3}; any other key leaves {3, 3}.
        EXPECT_EQ(states, c.toggles ? toggled : kept);
        // The switches are globals, so they are turned on again here. A case that failed halfway
        // cannot hand its state to the next one.
        MusicOn = 1;
        SoundEffectsOn = 1;
    }
}
