// SPDX-License-Identifier: GPL-2.0-or-later
// The page's sound: the machine's mixer pulled, at the pace of the page's AudioWorklet, by the
// machine's worker, which sends the frames to the worklet.
#include <emscripten.h>

#include <cstdint>

#include "pc/host_api/host_io.h"

namespace {

// The largest buffer a Web Audio node asks for at once.
constexpr int kMaxFrames = 16384;
constexpr float kSampleScale = 1.0f / 32768.0f;

int16_t g_stereo[kMaxFrames * 2];
float g_planes[kMaxFrames * 2];

}  // namespace

extern "C" {

// Renders the next `frames` frames (at most 16,384) and returns them as two planes of floats,
// left then right, each `frames` long.
EMSCRIPTEN_KEEPALIVE float* WebRenderAudio(int frames) {
    if (frames < 0) frames = 0;
    if (frames > kMaxFrames) frames = kMaxFrames;
    RenderAudio(g_stereo, frames);
    for (int i = 0; i < frames; ++i) {
        g_planes[i] = g_stereo[i * 2] * kSampleScale;
        g_planes[frames + i] = g_stereo[i * 2 + 1] * kSampleScale;
    }
    return g_planes;
}

}  // extern "C"
