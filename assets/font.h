// SPDX-License-Identifier: GPL-2.0-or-later
// The built-in font as a stored byte stream (height, glyph records, end record).
#pragma once

#include <cstdint>

extern const uint8_t BuiltInFont[];
