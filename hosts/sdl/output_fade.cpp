// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/output_fade.h"

// Moves the gain one step per frame and scales both channels by it, so a change of `on` halfway
// through a fade turns round from the current level; once silent, it goes on counting frames.
void ApplyOutputFade(OutputFade* fade, bool on, int16_t* stereo, int frames) {
    const int32_t target = on ? kOutputFadeFrames : 0;
    if (fade->gain == target && on) return;
    for (int i = 0; i < frames; ++i) {
        if (fade->gain != target) fade->gain += fade->gain < target ? 1 : -1;
        for (int side = 0; side < 2; ++side) {
            int16_t& out = stereo[2 * i + side];
            out = static_cast<int16_t>(out * fade->gain / kOutputFadeFrames);
        }
        fade->silent_frames = fade->gain == 0 ? fade->silent_frames + 1 : 0;
    }
}

void ApplyVolume(int percent, int16_t* stereo, int frames) {
    constexpr int kFull = 100;
    if (percent >= kFull) return;
    for (int i = 0; i < 2 * frames; ++i) {
        // 50 percent of 3001 gives 1500: the fraction is dropped.
        stereo[i] = static_cast<int16_t>(stereo[i] * percent / kFull);
    }
}
