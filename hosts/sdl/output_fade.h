// SPDX-License-Identifier: GPL-2.0-or-later
// The sound handed to the device, faded in and out over kOutputFadeFrames (about 6 ms), so
// that neither muting it nor reopening the device in the middle of the music clicks; and the
// player's volume, applied after the machine's own mixing.
#pragma once

#include <cstdint>

constexpr int32_t kOutputFadeFrames = 256;

struct OutputFade {
    int32_t gain;           // 0 (silent) to kOutputFadeFrames (the sound as rendered)
    int64_t silent_frames;  // frames put out wholly silent since the gain last reached 0
};

// Scales `frames` stereo frames by the gain, which moves a step a frame towards the full
// sound (`on`) or silence.
void ApplyOutputFade(OutputFade* fade, bool on, int16_t* stereo, int frames);

// Scales `frames` stereo frames to `percent` (0 to 100) of their amplitude.
void ApplyVolume(int percent, int16_t* stereo, int frames);
