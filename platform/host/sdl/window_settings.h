// The window's size and full-screen state: what the window opens with.
#pragma once

// The window's size for a picture of 320 x 240 scaled `scale` times.
constexpr int kScaleWidth = 320;
constexpr int kScaleHeight = 240;
constexpr int kDefaultWindowScale = 3;

struct WindowSettings {
    int width = kDefaultWindowScale * kScaleWidth;
    int height = kDefaultWindowScale * kScaleHeight;
    bool full_screen = false;
};
