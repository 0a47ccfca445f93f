// SPDX-License-Identifier: GPL-2.0-or-later
// The window host's own panels over the machine's picture (the bindings screen, the pad's
// letter picker): lines of the text mode's 8 x 16 font in a framed box, drawn into the picture
// after it was rendered, so the machine never sees them. The picture is taken to 640 x 400
// (text mode has that size already) and the box's three colours take the colour indices the
// picture uses least, whose few pixels move to the nearest colour left.
#pragma once

#include <string>
#include <vector>

#include "hosts/shared/display_render.h"

enum class PanelPlace { kMiddle, kBottom };

struct HostPanel {
    std::vector<std::string> lines;
    PanelPlace place = PanelPlace::kMiddle;
    bool dim_picture = false;  // the picture behind is dimmed (the game is paused meanwhile)
    // The highlighted characters: `highlight_length` of line `highlight_line` from
    // `highlight_column` (none when the line is -1).
    int highlight_line = -1;
    int highlight_column = 0;
    int highlight_length = 0;
};

void DrawHostPanel(const HostPanel& panel, IndexedImage* image);
