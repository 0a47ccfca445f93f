// SPDX-License-Identifier: GPL-2.0-or-later
// The screenshot key: the picture the machine shows now, as a PNG at its own size (320 x 200,
// or 640 x 400 in text mode) or enlarged a whole number of times, in a file named for the
// local date and time that never replaces another.
#pragma once

#include <ctime>
#include <string>

constexpr int kMaxScreenshotScale = 8;

// The file's name for the moment `local` and the given attempt: kwadox2-20270104-031502.png,
// then kwadox2-20270104-031502-2.png, -3... when the earlier names are taken.
std::string ScreenshotName(const tm& local, int attempt);

// Saves the picture into `folder` (made when missing); false with the reason. `path` says
// where it went.
bool SaveScreenshot(const std::string& folder, int scale, std::string* path, std::string* error);
