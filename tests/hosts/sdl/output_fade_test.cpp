// SPDX-License-Identifier: GPL-2.0-or-later
// The fade of the sound handed to the device: no step larger than a fade step, across buffers
// of any size, down to silence that is counted and back up to the sound as rendered.
#include "hosts/sdl/output_fade.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int16_t kLoud = 30000;

// At least `frames` frames of a loud constant sound through the fade, handed over in buffers
// of `buffer` frames; the left channel of what comes out.
std::vector<int16_t> Faded(OutputFade* fade, bool on, int frames, int buffer) {
    std::vector<int16_t> out;
    for (int done = 0; done < frames; done += buffer) {
        std::vector<int16_t> stereo(2 * buffer, kLoud);
        ApplyOutputFade(fade, on, stereo.data(), buffer);
        for (int i = 0; i < buffer; ++i) out.push_back(stereo[2 * i]);
    }
    return out;
}

int LargestStep(const std::vector<int16_t>& samples, int16_t before) {
    int largest = 0;
    for (const int16_t sample : samples) {
        largest = std::max(largest, std::abs(sample - before));
        before = sample;
    }
    return largest;
}

TEST(OutputFade, FadesOutWithoutAStepToCountedSilenceInBuffersOfAnySize) {
    const int max_step = kLoud / kOutputFadeFrames + 1;
    for (const int buffer : {1, 7, 256, 1024}) {
        OutputFade fade = {kOutputFadeFrames, 0};
        const std::vector<int16_t> out = Faded(&fade, false, 2048, buffer);
        EXPECT_LE(LargestStep(out, kLoud), max_step) << buffer;
        EXPECT_EQ(out[kOutputFadeFrames - 1], 0) << buffer;
        EXPECT_GT(out[kOutputFadeFrames - 2], 0) << buffer;
        EXPECT_EQ(fade.gain, 0);
        EXPECT_EQ(fade.silent_frames, static_cast<int64_t>(out.size()) - kOutputFadeFrames + 1)
            << buffer;
    }
}

TEST(OutputFade, FadesInFromSilenceToTheSoundAsRendered) {
    for (const int buffer : {5, 256, 2048}) {
        OutputFade fade = {0, 4096};
        const std::vector<int16_t> out = Faded(&fade, true, 2 * 2048, buffer);
        EXPECT_LE(LargestStep(out, 0), kLoud / kOutputFadeFrames + 1) << buffer;
        EXPECT_EQ(fade.silent_frames, 0);
        EXPECT_EQ(out[kOutputFadeFrames - 1], kLoud) << buffer;
        EXPECT_EQ(out.back(), kLoud);
    }
}

TEST(OutputFade, TurningBackMidwayGoesOnFromWhereTheGainIs) {
    OutputFade fade = {kOutputFadeFrames, 0};
    std::vector<int16_t> out = Faded(&fade, false, 100, 100);
    const std::vector<int16_t> back = Faded(&fade, true, 300, 100);
    out.insert(out.end(), back.begin(), back.end());
    EXPECT_LE(LargestStep(out, kLoud), kLoud / kOutputFadeFrames + 1);
    EXPECT_EQ(fade.silent_frames, 0);
    EXPECT_EQ(out.back(), kLoud);
}

}  // namespace

namespace {

TEST(OutputVolume, SamplesAreScaledToThePercentAndFullVolumeLeavesThemAlone) {
    struct Case {
        int percent;
        int16_t in, out;
    };
    const Case cases[] = {{100, -32768, -32768}, {50, 30000, 15000}, {50, -32768, -16384},
                          {10, 1234, 123},       {0, 32767, 0},      {90, -3, -2}};
    for (const Case& c : cases) {
        int16_t stereo[2] = {c.in, c.in};
        ApplyVolume(c.percent, stereo, 1);
        EXPECT_EQ(stereo[0], c.out) << c.percent << " " << c.in;
        EXPECT_EQ(stereo[1], c.out) << c.percent << " " << c.in;
    }
}

}  // namespace
