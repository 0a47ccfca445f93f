// SPDX-License-Identifier: GPL-2.0-or-later
// The page's picture: the machine's display drawn into the page's canvas, 4:3 and crisp.
#pragma once

// The screen pixel (0..319, 0..199) under a point of the page's screen area, in CSS pixels
// from its top left corner; points on the black border map to the nearest edge.
void ScreenPointAt(int x, int y, int* screen_x, int* screen_y);

// The program is about to sleep: when the display differs from what the canvas shows, the page
// is asked for an animation frame. So the page draws only while the picture changes.
void WebNoteDisplay();
