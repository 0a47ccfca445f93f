// SPDX-License-Identifier: GPL-2.0-or-later
// Writing RGB pictures as PNG files.
#pragma once

#include <string>

#include "hosts/shared/display_render.h"

// Writes `image` to `path` as an 8-bit RGB PNG. False with a reason in `error` when the file
// cannot be written.
bool WritePng(const std::string& path, const RgbImage& image, std::string* error);

// Writes `image` as WritePng does, to a new file: false with EEXIST in `errno_value` when a
// file of that name exists already (it is left alone).
bool WriteNewPng(const std::string& path, const RgbImage& image, int* errno_value,
                 std::string* error);

// `image` enlarged `factor` times by repeating each pixel.
RgbImage ScaledUp(const RgbImage& image, int factor);
