// SPDX-License-Identifier: GPL-2.0-or-later
// The window's size and full-screen state, and the small settings file of the window host
// that remembers them between runs (in the XDG config folder; never in the game's own file).
//
//     # kwadox2 window settings
//     width=960
//     height=720
//     fullscreen=0
//     volume=100
//     league=https://league.example.org
#pragma once

#include <string>

// The window's size for a picture of 320 x 240 scaled `scale` times.
constexpr int kScaleWidth = 320;
constexpr int kScaleHeight = 240;
constexpr int kDefaultWindowScale = 3;

// The sizes a settings file may give; others are ignored.
constexpr int kMinWindowWidth = kScaleWidth;
constexpr int kMinWindowHeight = kScaleHeight;
constexpr int kMaxWindowSide = 16384;

constexpr int kFullVolume = 100;

struct WindowSettings {
    int width = kDefaultWindowScale * kScaleWidth;
    int height = kDefaultWindowScale * kScaleHeight;
    bool full_screen = false;
    bool sized = false;        // the size was remembered or asked for, not the default's
    int volume = kFullVolume;  // the window's sound, in percent
    std::string league;        // the league each game is sent to; empty for none
};

// The first window's scale on a display whose usable area is `width` x `height`: the largest
// whole multiple of 320 x 240 that fits in 80 % of it (at least 1).
int FirstWindowScale(int width, int height);

// The settings a file's text gives, over `settings`: each line "name=value"; lines that are
// empty, comments (#), unknown or out of range change nothing.
void ParseWindowSettings(const std::string& text, WindowSettings* settings);
std::string FormatWindowSettings(const WindowSettings& settings);

// The settings with the window's size brought within `max_width` x `max_height` (the
// display's usable area: a size remembered from a larger screen would put the window's edges
// out of reach) and no smaller than the smallest window.
WindowSettings FitWindow(const WindowSettings& settings, int max_width, int max_height);

// The settings in the file at `path`, over the defaults; the defaults alone when it is
// missing, not a regular file or unreadable.
WindowSettings LoadWindowSettings(const std::string& path);

// Writes the file at `path` whole or not at all (a new file renamed over the old one), making
// its folder when missing; false with the reason.
bool SaveWindowSettings(const std::string& path, const WindowSettings& settings,
                        std::string* error);
