// SPDX-License-Identifier: GPL-2.0-or-later
// The frames the mixer adds for one sample of the sound card, rendered by the mixer itself,
// for the audio check (tools/oracles/audio_check/audio_check.py) to look for in a recording.
//
//     render_effect numbers         prints the mixer's rate, fade and limiter's knee
//     render_effect PERIOD_US       reads the sample's bytes (8-bit unsigned mono) from
//                                   standard input and writes the frames (16-bit signed,
//                                   little-endian, one channel) to standard output
//
// The sample plays once the speaker is fully on, with the FM chip silent, from its first
// frame to its last.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc/host_api/host_io.h"
#include "pc/host_api/machine.h"
#include "pc/private/mixer.h"

namespace {

constexpr int kChunkFrames = 1024;

// The mixer's output from machine time 0 on, rendered in lockstep.
class MixerOutput {
  public:
    // The left channel of the next `frames` frames.
    std::vector<int16_t> Render(uint64_t frames) {
        std::vector<int16_t> stereo(2 * frames);
        RenderAudio(stereo.data(), static_cast<int>(frames));
        rendered_ += frames;
        std::vector<int16_t> left(frames);
        for (uint64_t i = 0; i < frames; ++i) left[i] = stereo[2 * i];
        return left;
    }

    // Starts `bytes` at the next whole second and renders up to it: the next frame rendered
    // is the sample's first.
    void StartAtNextSecond(const std::vector<uint8_t>& bytes, uint32_t period_us) {
        const uint64_t second = rendered_ / kAudioRate + 1;
        PostPcmStart(second * kPitClock, bytes, period_us);
        Render(second * kAudioRate - rendered_);
    }

    // How many frames a sample of `size` bytes plays: bytes at full scale sound in every one
    // of them, and not after.
    uint64_t PlayedFrames(size_t size, uint32_t period_us) {
        StartAtNextSecond(std::vector<uint8_t>(size, 0xFF), period_us);
        uint64_t played = 0;
        for (;;) {
            for (int16_t frame : Render(kChunkFrames)) {
                if (frame == 0) return played;
                ++played;
            }
        }
    }

  private:
    uint64_t rendered_ = 0;  // frames rendered so far
};

std::vector<uint8_t> ReadStandardInput() {
    std::vector<uint8_t> bytes;
    uint8_t block[4096];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, stdin)) > 0) {
        bytes.insert(bytes.end(), block, block + got);
    }
    return bytes;
}

int PrintNumbers() {
    std::printf("rate %d\nfade_frames %d\nlimiter_knee %d\n", kAudioRate, int{kFadeFrames},
                int{kLimiterKnee});
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "numbers") == 0) return PrintNumbers();
    const long period_us = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (period_us <= 0 || period_us > 255) {
        std::fprintf(stderr, "usage: render_effect numbers | render_effect PERIOD_US < BYTES\n");
        return 2;
    }
    const std::vector<uint8_t> bytes = ReadStandardInput();
    const uint32_t period = uint32_t(period_us);
    PostSpeaker(0, true);
    MixerOutput output;
    const uint64_t length = output.PlayedFrames(bytes.size(), period);
    output.StartAtNextSecond(bytes, period);
    const std::vector<int16_t> frames = output.Render(length);
    for (int16_t frame : frames) {
        const uint16_t word = uint16_t(frame);
        std::putchar(word & 0xFF);
        std::putchar(word >> 8);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
