// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/window_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "hosts/desktop/command_line.h"
#include "hosts/desktop/xdg_folders.h"
#include "pc/host_api/host_files.h"

namespace {

// A settings file is a few lines; this bounds what a wrong file makes the program read.
constexpr size_t kMaxFileBytes = 4096;
constexpr size_t kMaxLeagueAddress = 1024;

// Takes one name and value pair into the settings. An unknown name or a value its check refuses
// changes nothing, so the field keeps its default or what an earlier line gave it; when a name
// comes twice, the last accepted value wins.
void TakeSetting(const std::string& name, const std::string& value, WindowSettings* settings) {
    int number = 0;
    if (name == "width" && ParseWholeNumber(value, kMinWindowWidth, kMaxWindowSide, &number)) {
        settings->width = number;
        // Either side alone marks the size as given; the other then keeps the value it had.
        settings->sized = true;
    } else if (name == "height" &&
               ParseWholeNumber(value, kMinWindowHeight, kMaxWindowSide, &number)) {
        settings->height = number;
        settings->sized = true;
    } else if (name == "volume" && ParseWholeNumber(value, 0, kFullVolume, &number)) {
        settings->volume = number;
    } else if (name == "fullscreen" && (value == "0" || value == "1")) {
        settings->full_screen = value == "1";
    } else if (name == "league" && value.size() <= kMaxLeagueAddress) {
        settings->league = value;
    }
}

}  // namespace

void ParseWindowSettings(const std::string& text, WindowSettings* settings) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // getline strips only the \n, so a file with CRLF line ends would otherwise leave \r in
        // each value and "1\r" would not match "1".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The first '=' splits the line, so a value may itself hold '='. Spaces are not trimmed:
        // "width =800" yields the name "width ", which matches no setting.
        const size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
        TakeSetting(line.substr(0, equals), line.substr(equals + 1), settings);
    }
}

// Writes the names TakeSetting reads, so a new setting needs a line in both. `sized` is not
// written: it comes back from reading width or height.
std::string FormatWindowSettings(const WindowSettings& settings) {
    return "# kwadox2 window settings\nwidth=" + std::to_string(settings.width) +
           "\nheight=" + std::to_string(settings.height) +
           "\nfullscreen=" + (settings.full_screen ? "1" : "0") +
           "\nvolume=" + std::to_string(settings.volume) + "\n" +
           (settings.league.empty() ? "" : "league=" + settings.league + "\n");
}

int FirstWindowScale(int width, int height) {
    // 80 % of the area: room for the desktop's panels and the window's frame.
    constexpr int kShareNumerator = 4;
    constexpr int kShareDenominator = 5;
    // Multiplied before the one division, so only the final scale is rounded down: a width of 1000
    // gives 4000 / (5 * kScaleWidth).
    const int by_width = width * kShareNumerator / (kShareDenominator * kScaleWidth);
    const int by_height = height * kShareNumerator / (kShareDenominator * kScaleHeight);
    return std::max(1, std::min(by_width, by_height));
}

WindowSettings FitWindow(const WindowSettings& settings, int max_width, int max_height) {
    WindowSettings fitted = settings;
    // The minimum is applied last and wins when max_width is below it, so the window may then
    // exceed the given area.
    fitted.width = std::max(kMinWindowWidth, std::min(settings.width, max_width));
    fitted.height = std::max(kMinWindowHeight, std::min(settings.height, max_height));
    return fitted;
}

WindowSettings LoadWindowSettings(const std::string& path) {
    WindowSettings settings;
    std::vector<uint8_t> bytes;
    int error = 0;
    // With an empty path or a failed read the defaults are returned, and the error is not
    // reported.
    if (!path.empty() && ReadWholeFile(AT_FDCWD, path, kMaxFileBytes, &bytes, &error)) {
        ParseWindowSettings(std::string(bytes.begin(), bytes.end()), &settings);
    }
    return settings;
}

bool SaveWindowSettings(const std::string& path, const WindowSettings& settings,
                        std::string* error) {
    return ReplaceSettingsFile(path, FormatWindowSettings(settings), error);
}
