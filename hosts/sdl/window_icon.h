// SPDX-License-Identifier: GPL-2.0-or-later
// The window's icon: the installed icon's art (tools/generate/icons/make_icons.py) at
// kWindowIconSide pixels square, as RGBA bytes row by row from the top, in a source generated
// at build time.
#pragma once

#include <cstdint>

constexpr int kWindowIconSide = 64;
extern const uint8_t kWindowIconPixels[kWindowIconSide * kWindowIconSide * 4];
