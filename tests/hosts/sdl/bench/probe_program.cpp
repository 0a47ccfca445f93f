// SPDX-License-Identifier: GPL-2.0-or-later
// bench_sdl_probe: the SDL program measured from inside.
//   bench_sdl_probe sound   once the device's buffer size is chosen, plays a sound effect
//                           through the sound card every 300 ms and prints, for each, how
//                           long after its DSP command the audio device was handed its
//                           first sound (and when it is heard: one device buffer later);
//   bench_sdl_probe game    runs the game itself and, when it ends, prints how the audio
//                           device was fed: events the mixer got too late and callbacks
//                           that came after the device had run dry.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/samples.h"
#include "frontend/main_program.h"
#include "hosts/desktop/host_locale.h"
#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_program.h"
#include "pc/bios.h"
#include "pc/host_api/audio_sync.h"
#include "pc/host_api/host_io.h"
#include "pc/host_api/machine_config.h"
#include "runtime/dos_bios.h"
#include "sound/sample_playback.h"
#include "sound/sound_config.h"

namespace {

constexpr int kSounds = 40;
constexpr uint16_t kPauseMs = 300;
constexpr uint16_t kSettleMs = 1500;
// A sound not handed to the device this long after its command counts as missed.
constexpr int64_t kMissedNs = 2'000'000'000;
constexpr int kOnsetLevel = 256;  // an output sample this loud is the effect's start
constexpr SoundSettings kCardSettings = {0x220, 7, 1, 3};
constexpr uint8_t kGraphicsMode = 0x13;

std::atomic<int64_t> g_command_ns{0};  // the DSP command of the sound awaited; 0: none
std::atomic<int64_t> g_heard_ns{0};    // when the device was handed its first sample
std::atomic<int> g_onset_frame{0};

int64_t SteadyNanoseconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
}

void WatchOutput(const int16_t* stereo, int frames, int64_t steady_ns) {
    if (g_command_ns == 0 || g_heard_ns != 0) return;
    for (int i = 0; i < frames * 2; ++i) {
        if (std::abs(stereo[i]) >= kOnsetLevel) {
            g_onset_frame = i / 2;
            g_heard_ns = steady_ns;
            return;
        }
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Waits until the device's buffer size has been chosen from its first seconds and the device
// has run at the size chosen for a while (a sound server's stream may take seconds to start):
// the figures are those of the size the program then keeps.
void AwaitSettledDevice() {
    while (!ReadAudioHealth().buffer_chosen) DelayMs(100);
    for (;;) {
        const AudioHealth before = ReadAudioHealth();
        DelayMs(kSettleMs);
        const AudioHealth after = ReadAudioHealth();
        const uint64_t paced = uint64_t{kSettleMs} * kAudioRate / 1000 / after.buffer_frames;
        if (after.resizes == before.resizes &&
            after.callbacks - before.callbacks >= paced * 3 / 4) {
            return;
        }
    }
}

int SoundProgram() {
    if (ReadAudioHealth().buffer_frames == 0) {
        std::printf("no audio device\n");
        return 1;
    }
    VideoSetMode(kGraphicsMode);
    SoundConfig = kCardSettings;
    SoundCardPresent = ResetDsp() ? 1 : 0;
    SoundEffectsOn = 1;
    if (!SoundCardPresent || !AllocateTransferBuffer()) {
        std::printf("no sound card\n");
        return 1;
    }
    InstallSoundIrq(nullptr);
    AwaitSettledDevice();
    const int buffer_frames = ReadAudioHealth().buffer_frames;
    SetAudioTap(WatchOutput);
    std::vector<double> handed;
    std::vector<double> heard;
    int missed = 0;
    for (int i = 0; i < kSounds; ++i) {
        DelayMs(kPauseMs);
        g_heard_ns = 0;
        const int64_t command_ns = SteadyNanoseconds();
        g_command_ns = command_ns;
        PlaySample(SampleClick);
        while (g_heard_ns == 0 && SteadyNanoseconds() - command_ns < kMissedNs) {
            WaitForInterrupt();
        }
        const int64_t heard_ns = g_heard_ns;
        g_command_ns = 0;
        if (heard_ns == 0) {
            ++missed;
            continue;
        }
        const double handed_ms = static_cast<double>(heard_ns - command_ns) / 1e6;
        handed.push_back(handed_ms);
        heard.push_back(handed_ms + (g_onset_frame + buffer_frames) * 1000.0 / kAudioRate);
    }
    SetAudioTap(nullptr);
    RemoveSoundIrq();
    FreeTransferBuffer();
    const AudioHealth health = ReadAudioHealth();
    std::printf(
        "sound effect, DSP command to audio device: handed over %.1f ms, heard %.1f ms "
        "(medians of %d, %d missed; heard at most %.1f ms; device buffer %d frames, %d at the "
        "end, after %u reopenings)\n",
        Median(handed), Median(heard), kSounds - missed, missed,
        heard.empty() ? 0 : *std::max_element(heard.begin(), heard.end()), buffer_frames,
        health.buffer_frames, health.resizes);
    return 0;
}

int GameProgram() {
    ForwardHostLocale(&Config());
    const int status = RunSdlProgram(KwadoxMain);
    const AudioHealth health = ReadAudioHealth();
    std::fprintf(stderr,
                 "audio: %llu callbacks, %llu after the device ran dry, %llu events too late "
                 "for the mixer; device buffer %d frames after %u reopenings\n",
                 static_cast<unsigned long long>(health.callbacks),
                 static_cast<unsigned long long>(health.late_callbacks),
                 static_cast<unsigned long long>(AudioLateEvents()), health.buffer_frames,
                 health.resizes);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "sound") == 0) return RunSdlProgram(SoundProgram);
    if (argc == 2 && std::strcmp(argv[1], "game") == 0) return GameProgram();
    std::fprintf(stderr, "usage: bench_sdl_probe sound|game\n");
    return 2;
}
