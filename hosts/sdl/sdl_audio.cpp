// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/sdl_audio.h"

#include <SDL.h>

#include <atomic>
#include <chrono>

#include "hosts/sdl/cpu_thread_host.h"
#include "hosts/sdl/device_buffer_watch.h"
#include "hosts/sdl/output_fade.h"
#include "hosts/sdl/processor_load.h"
#include "pc/host_api/audio_sync.h"
#include "pc/host_api/host_io.h"

namespace {

constexpr int kBytesPerFrame = 2 * sizeof(int16_t);
// Before the device is closed for another size, it is handed this many buffers of silence
// after the sound has faded out, so that what it still holds when closed (its buffer and a
// sound server's share) is silent and the music is not cut off with a click.
constexpr int kSilentBuffersBeforeReopen = 2;
// A machine whose processors stood idle for less than this many processors' time on average
// has none free (half a processor, so that a machine of one processor counts as free while it
// is idle).
constexpr double kFreeProcessor = 0.5;

// Main thread.
SDL_AudioDeviceID g_device = 0;
Uint32 g_reopen_event = 0;
DeviceBufferRange g_range = {};

std::atomic<uint64_t> g_callbacks{0};
std::atomic<uint64_t> g_late_callbacks{0};
std::atomic<AudioTap> g_tap{nullptr};
std::atomic<bool> g_muted{false};
std::atomic<int> g_volume{100};
std::atomic<int> g_buffer_frames{0};
std::atomic<bool> g_buffer_chosen{false};
std::atomic<uint32_t> g_resizes{0};
std::atomic<int> g_reopen_frames{0};  // the size the event loop is asked to reopen with

// The audio thread's, set by the main thread before the device starts.
DeviceBufferWatch g_watch;
OutputFade g_fade;
int64_t g_last_callback_ns = 0;
int g_resize_to = 0;  // a size is wanted: the sound fades out, then the event loop is asked
bool g_reopen_asked = false;
ProcessorTimes g_times_at_open;
bool g_have_times_at_open = false;

int64_t SteadyNanoseconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
}

void FollowCpuThreadClock() {
    const int extra_frames = g_buffer_frames - kDeviceBufferSizes[0];
    const uint32_t lead_ms = kSoundLeadMs + static_cast<uint32_t>(extra_frames * 1000 / kAudioRate);
    SetAudioFollowsClock(true, lead_ms, CpuThreadHostClock, kMusicDelayMs);
}

// Whether the machine's processors were all busy since the device opened. Such a machine
// stalls the audio thread now and then, but rarely enough that the first seconds' callbacks
// may not show it: the device then keeps its long buffer.
bool NoProcessorFree() {
    ProcessorTimes now = {};
    if (!g_have_times_at_open || !ReadProcessorTimes(&now)) return false;
    return IdleProcessors(g_times_at_open, now, SDL_GetCPUCount()) < kFreeProcessor;
}

// Counts the callback and watches its time; the first gap after an opening is the device
// starting up, not running dry.
void NoteCallback(int64_t now, int frames) {
    const int64_t gap = now - g_last_callback_ns;
    if (g_watch.callbacks > 1 && gap > 2 * BufferNs(frames, kAudioRate)) ++g_late_callbacks;
    g_last_callback_ns = now;
    ++g_callbacks;
    int wanted = NoteDeviceCallback(&g_watch, now);
    if (wanted != 0 && wanted < g_watch.frames && NoProcessorFree()) wanted = 0;
    g_buffer_chosen = g_watch.chosen;
    if (wanted != 0 && g_resize_to == 0) g_resize_to = wanted;
}

// Once the sound has faded out for a new size and the device holds only silence, asks the
// event loop to reopen it (the audio thread cannot close its own device).
void AskForReopen(int frames) {
    if (g_resize_to == 0 || g_reopen_asked) return;
    if (g_fade.silent_frames < int64_t{kSilentBuffersBeforeReopen} * frames) return;
    g_reopen_asked = true;
    g_reopen_frames = g_resize_to;
    SDL_Event event = {};
    event.type = g_reopen_event;
    SDL_PushEvent(&event);
}

void FillAudio(void*, Uint8* stream, int length) {
    int16_t* stereo = reinterpret_cast<int16_t*>(stream);
    const int frames = length / kBytesPerFrame;
    NoteCallback(SteadyNanoseconds(), frames);
    RenderAudio(stereo, frames);
    ApplyOutputFade(&g_fade, !g_muted && g_resize_to == 0, stereo, frames);
    ApplyVolume(g_volume, stereo, frames);
    AskForReopen(frames);
    if (const AudioTap tap = g_tap) tap(stereo, frames, SteadyNanoseconds());
}

// Opens and starts the device with `frames` frames a buffer; the sound fades in.
bool OpenDevice(int frames, bool chosen) {
    g_watch = StartDeviceBufferWatch(frames, g_range, kAudioRate, chosen);
    g_fade = {0, 0};
    g_resize_to = 0;
    g_reopen_asked = false;
    g_buffer_frames = frames;
    g_buffer_chosen = chosen;
    // Only the first opening's size is still to be chosen, the one choice that may shrink it.
    g_have_times_at_open = !chosen && ReadProcessorTimes(&g_times_at_open);
    FollowCpuThreadClock();
    SDL_AudioSpec wanted = {};
    wanted.freq = kAudioRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = static_cast<Uint16>(frames);
    wanted.callback = FillAudio;
    SDL_AudioSpec obtained;
    g_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (g_device == 0) return false;
    SDL_PauseAudioDevice(g_device, 0);
    return true;
}

}  // namespace

bool OpenAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    g_reopen_event = SDL_RegisterEvents(1);
    g_range = DeviceBufferRangeFor(SDL_GetCurrentAudioDriver());
    if (g_reopen_event != static_cast<Uint32>(-1) && OpenDevice(g_range.first, false)) {
        return true;
    }
    g_reopen_event = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

void CloseAudio() {
    if (g_device == 0) return;
    SDL_CloseAudioDevice(g_device);
    g_device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool HandleAudioEvent(const SDL_Event& event) {
    if (g_reopen_event == 0 || event.type != g_reopen_event) return false;
    const int frames = g_reopen_frames.exchange(0);
    if (g_device == 0 || frames == 0) return true;
    const int before = g_buffer_frames;
    SDL_CloseAudioDevice(g_device);
    g_device = 0;
    // Should the new size not open, the old one is tried again; failing that, the program
    // goes on silently.
    if (OpenDevice(frames, true)) {
        ++g_resizes;
    } else {
        OpenDevice(before, true);
    }
    return true;
}

void SetAudioMuted(bool muted) {
    if (g_muted.exchange(muted) == muted || muted) return;
    FollowCpuThreadClock();
}

void SetAudioVolume(int percent) {
    g_volume = percent;
}

AudioHealth ReadAudioHealth() {
    return {g_callbacks, g_late_callbacks, g_buffer_frames, g_buffer_chosen, g_resizes};
}

void SetAudioTap(AudioTap tap) {
    g_tap = tap;
}
