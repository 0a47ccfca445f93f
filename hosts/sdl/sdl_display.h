// SPDX-License-Identifier: GPL-2.0-or-later
// The window and the picture in it: the machine's display, 4:3 and letterboxed, scaled
// crisply. With a GPU the picture is enlarged by whole factors into a streaming texture that
// the GPU smooths to the window's size; without one it is enlarged by nearest neighbour
// straight into the window's pixels, and no software OpenGL is loaded. Either way only the
// rows that changed are coloured and scaled, in one pass.
#pragma once

#include <string>

#include "hosts/sdl/window_settings.h"

// Opens the resizable window titled "KWADOX2" with the given size (no larger than the
// display's usable area; when no size was remembered or asked for, FirstWindowScale's of the
// display), in full screen if asked, with the display's own pixels on a scaled display so
// that the picture stays crisp. False when no window can be made: the window program then
// does not run.
bool OpenDisplay(const WindowSettings& settings);
void CloseDisplay();

// Adds a note for the player to the window's title ("KWADOX2 - note"; empty: none). While the
// boss page shows (text mode after the program's graphics) the title is the boss page's file.
void ShowTitleNote(const std::string& note);

// The host's own panel over the picture from now on (null: none); the window shows it at once.
struct HostPanel;
void ShowHostPanel(const HostPanel* panel);

// The window disappears at once (the player closed it) while the program ends out of sight.
void HideDisplay();

// The renderer lost its textures (SDL_RENDER_DEVICE_RESET): they are made anew.
void ForgetDisplayTextures();

// Reads the frame the machine published last (asking for the next) and draws it if it
// differs from the one shown; true if it did.
bool UpdateDisplay();

// Draws the shown frame again (the window was exposed or resized).
void DrawDisplay();

// Milliseconds until the text cursor's blink changes the picture (0: it has), or -1 while
// the picture shows no text cursor.
int MillisecondsToCursorBlink();

// Switches between the window and desktop full screen.
void ToggleFullScreen();

// The window's state to remember: full screen or not, and the size it has (or, in full
// screen, had) as a window. Called on every size change, it keeps track of that size.
WindowSettings ShownWindowSettings();

// The pixel of the 320 x 200 screen under window point (x, y), clamped to the picture.
void WindowPointToScreen(int x, int y, int* screen_x, int* screen_y);
