/*
 * Feeds an SDL audio device from the machine's mixer. SDL's audio thread calls FillAudio, which
 * renders a buffer, applies the mute fade and shows the result to the tap. Other threads reach it
 * through atomics; the gain and the last callback's time belong to the audio thread alone.
 */
#include "platform/host/sdl/sdl_audio.h"

#include <SDL.h>

#include <atomic>
#include <chrono>

#include "platform/host/sdl/cpu_thread_host.h"
#include "platform/pc/host_api/audio_sync.h"
#include "platform/pc/host_api/host_io.h"

namespace {

constexpr int kBytesPerFrame = 2 * sizeof(int16_t);
// Computed in 64 bits because 256 * 1000000000 does not fit in 32.
constexpr int64_t kBufferNs = int64_t{kSoundBufferFrames} * 1000000000 / kAudioRate;
// Muting and unmuting fade over this many frames (about 6 ms), so neither clicks.
constexpr int32_t kMuteFadeFrames = kSoundBufferFrames;

SDL_AudioDeviceID g_device = 0;
std::atomic<uint64_t> g_callbacks{0};
std::atomic<uint64_t> g_late_callbacks{0};
std::atomic<AudioTap> g_tap{nullptr};
std::atomic<bool> g_muted{false};
int64_t g_last_callback_ns = 0;    // audio thread only
int32_t g_gain = kMuteFadeFrames;  // audio thread only: 0 (muted) to kMuteFadeFrames

int64_t SteadyNanoseconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
}

// The rendered sound scaled by the gain, which moves a step a frame towards the muting's.
void ApplyMute(int16_t* stereo, int frames) {
    const int32_t target = g_muted ? 0 : kMuteFadeFrames;
    // Only full gain may skip the loop: at gain 0 the rendered samples must still be overwritten
    // with silence.
    if (g_gain == target && target == kMuteFadeFrames) return;
    for (int i = 0; i < frames; ++i) {
        // Muting from 256 scales the first frame by 255/256 and the 256th by 0. A change in
        // mid-fade goes on from the gain reached, without a jump.
        if (g_gain != target) g_gain += g_gain < target ? 1 : -1;
        for (int side = 0; side < 2; ++side) {
            int16_t& out = stereo[2 * i + side];
            out = static_cast<int16_t>(out * g_gain / kMuteFadeFrames);
        }
    }
}

void FillAudio(void*, Uint8* stream, int length) {
    const int64_t now = SteadyNanoseconds();
    // The first callback has no predecessor, so it cannot count as late.
    if (g_callbacks++ > 0 && now - g_last_callback_ns > 2 * kBufferNs) ++g_late_callbacks;
    g_last_callback_ns = now;
    int16_t* stereo = reinterpret_cast<int16_t*>(stream);
    const int frames = length / kBytesPerFrame;
    RenderAudio(stereo, frames);
    ApplyMute(stereo, frames);
    // Loaded once, so the pointer tested is the one called even if SetAudioTap changes it
    // meanwhile.
    if (const AudioTap tap = g_tap) tap(stereo, frames, SteadyNanoseconds());
}

bool OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted = {};
    wanted.freq = kAudioRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = kSoundBufferFrames;
    wanted.callback = FillAudio;
    SDL_AudioSpec obtained;
    // The last 0 allows no changes: SDL converts for a device that differs, so FillAudio can count
    // on 16-bit stereo and the obtained format is not consulted.
    g_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (g_device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void FollowCpuThreadClock() {
    SetAudioFollowsClock(true, kSoundLeadMs, CpuThreadHostClock, kMusicDelayMs);
}

}  // namespace

bool OpenAudio() {
    FollowCpuThreadClock();
    if (!OpenDevice()) return false;
    // SDL opens a device paused; callbacks start here, after the mixer has been given its clock.
    SDL_PauseAudioDevice(g_device, 0);
    return true;
}

void CloseAudio() {
    if (g_device == 0) return;
    SDL_CloseAudioDevice(g_device);
    g_device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SetAudioMuted(bool muted) {
    // Goes on only when sound was muted and now is not; repeated calls and muting leave the render
    // position alone.
    if (g_muted.exchange(muted) == muted || muted) return;
    FollowCpuThreadClock();
}

AudioHealth ReadAudioHealth() {
    return {g_callbacks, g_late_callbacks};
}

void SetAudioTap(AudioTap tap) {
    g_tap = tap;
}
