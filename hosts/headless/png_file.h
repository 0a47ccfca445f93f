// SPDX-License-Identifier: GPL-2.0-or-later
// Writing RGB pictures as PNG files.
#pragma once

#include <string>

#include "hosts/shared/display_render.h"

// Writes `image` to `path` as an 8-bit RGB PNG. False with a reason in `error` when the file
// cannot be written.
bool WritePng(const std::string& path, const RgbImage& image, std::string* error);
