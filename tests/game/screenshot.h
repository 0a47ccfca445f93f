// Screenshots of the virtual display for people to look at: PNG files written into the
// directory named by KX_SHOT_DIR, when it is set.
#pragma once

#include <string>

#include "platform/pc/host_io.h"

// Writes the graphics screen of `display` with its palette, three times enlarged, as NAME.png;
// false when KX_SHOT_DIR is not set or the file cannot be written.
bool SaveScreenshot(const DisplaySnapshot& display, const std::string& name);
