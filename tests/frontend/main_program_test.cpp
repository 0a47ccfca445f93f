// SPDX-License-Identifier: GPL-2.0-or-later
// The whole program from start-up to its exit report, on machines with and without the
// optional hardware.
#include "frontend/main_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/main_menu.h"
#include "lemmings/animation_tick.h"
#include "pc/host_api/machine_config.h"
#include "sound/music.h"
#include "tests/frontend/menu_fixture.h"

namespace {

using MainProgramTest = FrontendTest;

// Leaves the title with a key, then quits the menu with Esc.
std::vector<ScriptEvent> TitleThenQuit() {
    std::vector<ScriptEvent> events;
    Press(events, 1000, "Space");
    Press(events, 2000, "Esc");
    return events;
}

// Row `row` of the text page the display shows.
std::string TextRow(const DisplaySnapshot& display, int row) {
    std::string text;
    // Each text cell takes two bytes, the character first, so only even offsets are read: row 1
    // starts at byte 160. The attribute byte beside each character is skipped.
    for (int column = 0; column < 80; ++column) text += char(display.text[(row * 80 + column) * 2]);
    return text;
}

}  // namespace

// Turning VGA off must end the run with status 1 and exactly one message, before any score file is
// written. The setting holds only for this test, since the fixture resets the configuration around
// each one.
TEST_F(MainProgramTest, WithoutVgaItSaysSoAndChangesNothing) {
    Config().has_vga = false;
    testing::internal::CaptureStdout();
    const int status = RunTestProgram(KwadoxMain, TitleThenQuit());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "You need at least normal VGA card to run this game ...\n\r");
    EXPECT_FALSE(std::filesystem::exists(kScoreFileName));
}

TEST_F(MainProgramTest, StartsAndQuitsWithAndWithoutTheOptionalHardware) {
    struct Machine {
        const char* what;
        bool mouse;
        bool soundCard;
        const char* blaster;
    };
    const Machine machines[] = {
        {"everything", true, true, "A220 I7 D1 T4"},
        {"no mouse", false, true, "A220 I7 D1 T4"},
        {"no BLASTER", true, true, nullptr},
        {"no sound card", true, false, "A220 I7 D1 T4"},
        {"nothing optional", false, false, nullptr},
    };
    for (const Machine& m : machines) {
        SCOPED_TRACE(m.what);
        // Without this, a file left by the previous machine would satisfy the size check below
        // even if this run saved nothing.
        std::filesystem::remove(kScoreFileName);
        ResetTestConfig();
        Config().has_mouse = m.mouse;
        Config().sound_card.present = m.soundCard;
        // A null entry leaves the environment as ResetTestConfig set it, which is how the machines
        // without BLASTER are made.
        if (m.blaster) Config().environment = {{"BLASTER", m.blaster}};
        std::vector<uint8_t> seen;
        seen.clear();
        std::vector<ScriptEvent> events = TitleThenQuit();
        // On the title the animation tick has no work; on the menu it has.
        events.push_back(At(500, [&] { seen.push_back(AnimationEnabled); }));
        // Both probes are appended after the key presses though they fall earlier, so the script
        // has to run by time and not by position. 500 lies before the Space at 1000 and 1800
        // before the Esc at 2000, giving 0 and then 1.
        events.push_back(At(1800, [&] { seen.push_back(AnimationEnabled); }));
        testing::internal::CaptureStdout();
        const int status = RunTestProgram(KwadoxMain, events);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 0);
        EXPECT_EQ(seen, (std::vector<uint8_t>{0, 1}));
        // rfind with position 0 is a prefix test: only the opening of the report is fixed here,
        // and the rest may follow freely.
        EXPECT_EQ(out.rfind("Thank you for playing KWADOX2... :-)\n\n", 0), 0u) << out;
        EXPECT_EQ(ReadFileBytes(kScoreFileName).size(), size_t{kScoreFileSize});
        // These globals outlive the run inside the test process, so the program itself has to
        // switch the tick off and let go of its buttons on the way out.
        EXPECT_EQ(AnimationEnabled, 0);
        EXPECT_EQ(ButtonList, nullptr);
    }
}

TEST_F(MainProgramTest, TheReportStandsOnTheTextScreenLineByLine) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunTestProgram(KwadoxMain, TitleThenQuit()), 0);
    testing::internal::GetCapturedStdout();
    const DisplaySnapshot display = TestDisplay();
    ASSERT_EQ(display.mode, DisplayMode::kText);
    std::vector<std::string> rows;
    for (int row = 0; row < 25; ++row) rows.push_back(TextRow(display, row));
    // A blank name of 40 columns and a zero right-aligned in ten. The text stops at "(CRC " so
    // that the value after it is not pinned down.
    const std::string kill = "Kill  : " + std::string(40, ' ') + "         0   (CRC ";
    int found = -1;
    for (int row = 0; row < 25; ++row) {
        if (rows[row].rfind(kill, 0) == 0) found = row;
    }
    // Stops here when no row matched, as found would still be -1 and the lines below would look at
    // the wrong rows. At least two rows must stand above the table.
    ASSERT_GE(found, 2);
    EXPECT_EQ(rows[found + 2].rfind("Alive : ", 0), 0u);
    EXPECT_EQ(rows[found + 4].rfind("Tasks : ", 0), 0u);
    EXPECT_EQ(rows[found + 6].rfind("What you have to do", 0), 0u);
}

TEST_F(MainProgramTest, TheCandleFlickersOnTheMenuOnly) {
    std::vector<std::vector<uint8_t>> title, menu;
    title.clear();
    menu.clear();
    std::vector<ScriptEvent> events;
    // Ten samples, from 300 to 840 ms, all before the key at 1000 leaves the title. The menu gets
    // ten as well, from 1500 to 2040.
    for (uint32_t t = 300; t < 900; t += 60) {
        events.push_back(At(t, [&] { title.push_back(ScreenRect(236, 159, 244, 172)); }));
    }
    Press(events, 1000, "Space");
    for (uint32_t t = 1500; t < 2100; t += 60) {
        events.push_back(At(t, [&] { menu.push_back(ScreenRect(236, 159, 244, 172)); }));
    }
    Press(events, 2200, "Esc");
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunTestProgram(KwadoxMain, events), 0);
    testing::internal::GetCapturedStdout();
    for (const auto& frame : title) EXPECT_EQ(frame, title.front());
    int changes = 0;
    // Ten samples give nine neighbouring pairs, and four differing ones are enough, so two equal
    // pictures in a row do not fail the test.
    for (size_t i = 1; i < menu.size(); ++i) changes += menu[i] != menu[i - 1];
    EXPECT_GE(changes, 4);
}

// kwadox2 --no-music puts NOMUSIC into the start-up switches: the program then starts with its
// music switched off, and the sound key turns it on as usual.
TEST_F(MainProgramTest, NoMusicAmongTheStartUpSwitchesStartsWithTheMusicOff) {
    struct Case {
        const char* switches;
        uint16_t music_on;
    };
    // The switch counts only as a whole word: spaces and other switches around it are fine, but a
    // longer word that contains it leaves the music on. Null leaves the variable unset, while ""
    // sets it to nothing.
    const Case cases[] = {
        {nullptr, 1},     {"NOMUSIC", 0}, {"  FAST NOMUSIC ", 0},
        {"NOMUSICAL", 1}, {"", 1},        {"XNOMUSIC", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches ? c.switches : "no switches");
        ResetTestConfig();
        if (c.switches) Config().environment = {{kStartOptionsVariable, c.switches}};
        // The sound key leaves MusicOn flipped at the end of each case, so the next one must not
        // start from that value.
        ResetProgramImage();
        std::vector<uint16_t> seen;
        std::vector<ScriptEvent> events;
        Press(events, 1000, "Space");
        events.push_back(At(1500, [&] { seen.push_back(MusicOn); }));
        Press(events, 1600, "grave");
        events.push_back(At(1900, [&] { seen.push_back(MusicOn); }));
        Press(events, 2000, "Esc");
        testing::internal::CaptureStdout();
        EXPECT_EQ(RunTestProgram(KwadoxMain, events), 0);
        testing::internal::GetCapturedStdout();
        // The second probe comes after the sound key, so it must see the opposite value: a start
        // at 0 gives {0, 1}.
        EXPECT_EQ(seen, (std::vector<uint16_t>{c.music_on, uint16_t(1 - c.music_on)}));
    }
}
