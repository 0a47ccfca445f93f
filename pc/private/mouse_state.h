// SPDX-License-Identifier: GPL-2.0-or-later
// The mouse pointer as the display shows it, drawn by the host over the picture. Not for
// game code.
#pragma once

#include "pc/host_api/host_io.h"

// Fills the pointer fields of `snapshot` (visibility, position in screen pixels, hot spot
// and masks) from the mouse driver. CPU thread; the driver calls DisplayChanged after every
// change of them.
void FillPointerSnapshot(DisplaySnapshot* snapshot);
