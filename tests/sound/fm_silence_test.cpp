// SPDX-License-Identifier: GPL-2.0-or-later
// What the FM chip plays when the driver resets it over notes that still sound, as the
// program does at exit and before the restart: rendered through the chip's emulator and the
// mixer, in step with machine time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "pc/host_api/audio_sync.h"
#include "pc/host_api/host_io.h"
#include "pc/host_api/machine.h"
#include "runtime/dos_bios.h"
#include "sound/fm_driver.h"
#include "tests/support/test_machine.h"

namespace {

void RenderDue(std::vector<int16_t>& rendered) {
    int64_t frames = AudioFramesDue(Now());
    size_t at = rendered.size();
    rendered.resize(at + 2 * static_cast<size_t>(frames));
    RenderAudio(rendered.data() + at, static_cast<int>(frames));
}

size_t FrameOf(MachineTime t) {
    return static_cast<size_t>(t * kAudioRate / kPitClock);
}

int Peak(const std::vector<int16_t>& rendered, size_t from, size_t to) {
    int peak = 0;
    for (size_t i = 2 * from; i < 2 * to && i < rendered.size(); ++i) {
        peak = std::max(peak, std::abs(int{rendered[i]}));
    }
    return peak;
}

// A loud sustained organ voice with the slowest release: modulator at full attenuation,
// carrier at full level.
const uint16_t kOrgan[28] = {0, 1, 0,  15, 0, 1, 0, 1, 63, 0, 0, 0, 1, 0,
                             1, 0, 15, 0,  1, 0, 1, 0, 0,  0, 0, 0, 0, 0};

// Renders into `rendered`; `*reset_at`: when the chip is reset.
int ResetOverSoundingNotes(std::vector<int16_t>& rendered, MachineTime* reset_at) {
    FmInit(kFmPort);
    for (uint8_t voice = 0; voice < 9; ++voice) {
        FmLoadInstrument(voice, kOrgan);
        FmNoteStart(voice, uint8_t(48 + 3 * voice));
    }
    DelayMs(200);
    *reset_at = Now();
    FmInit(kFmPort);
    DelayMs(100);
    RenderDue(rendered);
    return 0;
}

TEST(FmSilence, ResettingTheChipOverSoundingNotesSilencesThemWithoutABurst) {
    SetAudioFollowsClock(false);
    std::vector<int16_t> rendered;
    MachineTime reset_at = 0;
    ASSERT_EQ(RunTestProgram([&] { return ResetOverSoundingNotes(rendered, &reset_at); }), 0);
    const size_t reset = FrameOf(reset_at);
    ASSERT_GT(rendered.size(), 2 * (reset + kAudioRate / 20));
    const int before = Peak(rendered, reset - kAudioRate / 10, reset);
    EXPECT_GT(before, 4000);
    // No louder while the registers are swept, silent soon after, and nothing left standing.
    EXPECT_LE(Peak(rendered, reset, reset + kAudioRate / 100), before);
    EXPECT_LT(Peak(rendered, reset + kAudioRate / 100, rendered.size() / 2), 32);
}

}  // namespace
