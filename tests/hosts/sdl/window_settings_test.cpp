// SPDX-License-Identifier: GPL-2.0-or-later
// The window host's settings file: what its lines give, and reading and writing it safely.
#include "hosts/sdl/window_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/test_directory.h"

namespace {

// Checks the window settings from text to disk. Parsing and formatting are tried on strings, the
// sizing rules on tables of display sizes, and loading and saving on real files in a test
// directory. Parsing changes only the values that a valid line names, so the defaults of 960 x 720
// in a window show through wherever a line is refused. Loading has no error result: a file that
// can't be used gives those same defaults.
struct Case {
    const char* text;
    int width, height;
    bool full_screen;
};

TEST(WindowSettings, LinesSetTheirValuesAndAnythingElseIsIgnored) {
    // Values out of range are refused, not clamped: a width of 16385 leaves 960, while 16384 is
    // taken. Heights of 239 and 240 show the lower edge in the same way. Spaces around the equals
    // sign, signs, hexadecimal and empty values are refused too, but a carriage return at the end
    // of a line is accepted.
    const Case cases[] = {
        {"", 960, 720, false},
        {"width=640\nheight=480\nfullscreen=1\n", 640, 480, true},
        {"# comment\r\nwidth=1280\r\n\r\nheight=960", 1280, 960, false},
        {"width=319\nheight=239\nfullscreen=2\n", 960, 720, false},
        {"width=16385\nheight=99999999999999\n", 960, 720, false},
        {"width=16384\nheight=240\n", 16384, 240, false},
        {"width = 640\nwidth=-640\nwidth=0x280\nheight=\nsize=2\nfullscreen=yes\n", 960, 720,
         false},
        {"width=800\nwidth=1024\n", 1024, 720, false},  // the last one counts
        {"\x01\xff garbage\n=5\n", 960, 720, false},
    };
    for (const Case& c : cases) {
        WindowSettings settings;
        ParseWindowSettings(c.text, &settings);
        EXPECT_EQ(settings.width, c.width) << c.text;
        EXPECT_EQ(settings.height, c.height) << c.text;
        EXPECT_EQ(settings.full_screen, c.full_screen) << c.text;
    }
}

TEST(WindowSettings, WhatIsWrittenReadsBackTheSame) {
    const WindowSettings written = {1000, 750, true, true, kFullVolume, "http://127.0.0.1:8080"};
    WindowSettings read;
    ParseWindowSettings(FormatWindowSettings(written), &read);
    EXPECT_EQ(read.width, 1000);
    EXPECT_EQ(read.height, 750);
    EXPECT_TRUE(read.full_screen);
    EXPECT_EQ(read.league, "http://127.0.0.1:8080");
}

TEST(WindowSettings, TheVolumeIsRememberedAndASizeMarksTheWindowAsSized) {
    WindowSettings settings;
    EXPECT_FALSE(settings.sized);
    // The refused 101 and -5 leave the 40 from the first line, although the last valid line would
    // win.
    ParseWindowSettings("volume=40\nvolume=101\nvolume=-5\n", &settings);
    EXPECT_EQ(settings.volume, 40);
    EXPECT_FALSE(settings.sized);
    // Parsing adds to what the settings already hold. One dimension alone is enough to mark the
    // window as sized, which a volume is not.
    ParseWindowSettings("height=480\n", &settings);
    EXPECT_TRUE(settings.sized);
    WindowSettings read;
    ParseWindowSettings(FormatWindowSettings({640, 480, false, true, 0, ""}), &read);
    // Zero is a volume like any other and must not be read back as the default.
    EXPECT_EQ(read.volume, 0);
    EXPECT_TRUE(read.sized);
}

TEST(WindowSettings, TheFirstWindowTakesTheLargestScaleThatFitsFourFifthsOfTheDisplay) {
    struct Display {
        int width, height, scale;
    };
    // The scales fit a unit of 320 x 240. For 1920 x 1080, four fifths are 1536 x 864, which hold
    // 4.8 units across and 3.6 down, so the scale is 3. For 320 x 240 not even one unit fits, yet
    // the scale stays at 1.
    const Display displays[] = {
        {1366, 768, 2}, {1920, 1080, 3}, {2560, 1440, 4}, {3840, 2160, 7},
        {800, 600, 2},  {640, 480, 1},   {320, 240, 1},   {1080, 1920, 2},
    };
    for (const Display& d : displays) {
        EXPECT_EQ(FirstWindowScale(d.width, d.height), d.scale) << d.width << "x" << d.height;
    }
}

TEST(WindowSettings, AWindowIsFittedWithinTheDisplayAndNoSmallerThanTheSmallest) {
    struct Fit {
        int width, height, max_width, max_height, fitted_width, fitted_height;
    };
    // Each side is cut on its own, without keeping the proportions: 3840 x 720 on 1366 x 768
    // becomes 1366 x 720. In the last row the minimum wins over the display, so the window may be
    // larger than the room given.
    const Fit fits[] = {
        {960, 720, 1280, 1024, 960, 720},
        {16384, 16384, 1280, 1024, 1280, 1024},
        {3840, 720, 1366, 768, 1366, 720},
        {960, 2880, 1920, 1080, 960, 1080},
        {1280, 1024, 1280, 1024, 1280, 1024},
        {960, 720, 200, 100, kMinWindowWidth, kMinWindowHeight},
    };
    for (const Fit& f : fits) {
        const WindowSettings fitted =
            FitWindow({f.width, f.height, true, false, kFullVolume, ""}, f.max_width, f.max_height);
        EXPECT_EQ(fitted.width, f.fitted_width) << f.width << "x" << f.height;
        EXPECT_EQ(fitted.height, f.fitted_height) << f.width << "x" << f.height;
        EXPECT_TRUE(fitted.full_screen);
    }
}

using WindowSettingsFile = TestDirectory;

TEST_F(WindowSettingsFile, SavedIntoANewFolderAndLoadedBack) {
    const std::string path = (directory_ / "config/kwadox2/window.conf").string();
    std::string error;
    ASSERT_TRUE(SaveWindowSettings(path, {640, 480, false, false, kFullVolume, ""}, &error))
        << error;
    // The first save had to make the folders; this one has to replace an existing file.
    ASSERT_TRUE(SaveWindowSettings(path, {1280, 960, true, false, kFullVolume, ""}, &error))
        << error;
    const WindowSettings loaded = LoadWindowSettings(path);
    EXPECT_EQ(loaded.width, 1280);
    EXPECT_EQ(loaded.height, 960);
    EXPECT_TRUE(loaded.full_screen);
    // Only the file itself is left: no temporary files beside it.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory_ / "config/kwadox2")) {
        EXPECT_EQ(entry.path().filename(), "window.conf");
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(WindowSettingsFile, FilesThatAreNotSmallRegularFilesGiveTheDefaults) {
    std::filesystem::create_directory("a folder");
    // An assertion, since without the fifo the loop would only test a missing file a second time.
    ASSERT_EQ(mkfifo("a fifo", 0600), 0);  // would block a plain read
    WriteFileBytes("huge", std::vector<uint8_t>(5000, '\n'));
    for (const char* path : {"missing", "a folder", "a fifo", "huge", ""}) {
        const WindowSettings loaded = LoadWindowSettings(path);
        EXPECT_EQ(loaded.width, 960) << path;
        EXPECT_EQ(loaded.height, 720) << path;
        EXPECT_FALSE(loaded.full_screen) << path;
    }
}

TEST_F(WindowSettingsFile, AFolderThatCannotBeMadeIsReported) {
    // A regular file now stands where the path needs a folder, so making config/kwadox2 beneath it
    // fails whatever the user's permissions are.
    WriteFileBytes("config", {1});
    std::string error;
    EXPECT_FALSE(SaveWindowSettings((directory_ / "config/kwadox2/window.conf").string(),
                                    WindowSettings{}, &error));
    // The error must carry the system's reason and not just say that saving failed.
    EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
}

}  // namespace
