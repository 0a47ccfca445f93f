// SPDX-License-Identifier: GPL-2.0-or-later
// The boss screen's text page: 80 x 25 cells of (character, attribute), 4,096 bytes.
#pragma once

#include <cstdint>

extern const uint8_t BossTextScreen[4096];
