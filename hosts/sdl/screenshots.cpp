// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/screenshots.h"

#include <cerrno>
#include <cstdio>

#include "hosts/desktop/png_file.h"
#include "hosts/desktop/xdg_folders.h"
#include "hosts/shared/display_render.h"
#include "pc/host_api/host_io.h"

namespace {

// More screenshots in one second than anyone takes: past them the folder is not usable.
constexpr int kMaxAttempts = 100;

}  // namespace

std::string ScreenshotName(const tm& local, int attempt) {
    char stamp[32];
    // A tm counts years from 1900 and months from 0: tm_year 127 and tm_mon 0 become 202701.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    const std::string suffix = attempt <= 1 ? "" : "-" + std::to_string(attempt);
    return std::string("kwadox2-") + stamp + suffix + ".png";
}

bool SaveScreenshot(const std::string& folder, int scale, std::string* path, std::string* error) {
    if (folder.empty()) {
        *error = "no folder for screenshots (set HOME)";
        return false;
    }
    // MakeFolders gives the reason itself; up to here `path` is left untouched.
    if (!MakeFolders(folder, error)) return false;
    DisplaySnapshot snapshot;
    TakeDisplaySnapshot(&snapshot);
    RgbImage image;
    RenderDisplay(snapshot, false, &image);
    if (scale > 1) image = ScaledUp(image, scale);
    // The clock is read once, after the picture is taken, so all attempts share one stamp and
    // differ only in their suffix.
    const time_t now = time(nullptr);
    tm local = {};
    localtime_r(&now, &local);
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        *path = folder + "/" + ScreenshotName(local, attempt);
        int failure = 0;
        if (WriteNewPng(*path, image, &failure, error)) return true;
        // Only a name already taken is worth another attempt; any other failure ends the search at
        // once, with the path put before the reason.
        if (failure != EEXIST) {
            *error = *path + ": " + *error;
            return false;
        }
    }
    *error = folder + ": every name for this second is taken";
    // Reached after the plain name and the suffixes -2 to -100 were all taken; `path` then still
    // holds the last name tried, so it counts only when the result is true.
    return false;
}
