// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's sound through an SDL audio device: 16-bit stereo at kAudioRate, pulled by
// SDL's audio thread in buffers as short as the machine's scheduling allows
// (device_buffer_watch.h; while every processor is busy the device keeps its long buffer), so
// that what the program plays is heard at once and the device never runs dry.
#pragma once

#include <SDL_events.h>

#include <cstdint>

// The mixer's lead behind machine time with the shortest device buffer: the CPU thread's
// longest sleep between wake moments (1/kCpuWakeRateWithSound s) and one device buffer, with
// room to spare. A longer buffer adds what it is longer. A device event is heard about the
// lead plus one buffer after it happened.
constexpr uint32_t kSoundLeadMs = 18;
// The FM chip's writes play this much later again (SetAudioFollowsClock): the music's timer
// interrupts are run in batches at the CPU thread's wake moments, and this covers a CPU thread
// that wakes that much late on a busy machine, so the music's writes stay on their samples.
constexpr uint32_t kMusicDelayMs = 22;

// Opens the default output device and starts it. False when the host has no sound; the
// program then runs silently. The main thread's event loop must pass its events to
// HandleAudioEvent.
bool OpenAudio();
void CloseAudio();

// Main thread: true when `event` was the audio device's own (a request to reopen it with
// another buffer size, which this then does).
bool HandleAudioEvent(const SDL_Event& event);

// Muted, the device plays silence while the machine's sound is still rendered, so that the
// music goes on in its place; unmuting puts the render position back behind machine time
// (which may have run faster or stood still meanwhile). Both fade over a few milliseconds.
void SetAudioMuted(bool muted);

// The player's volume in percent (0 to 100), from any thread; the device's output is scaled
// to it after the machine's mixing.
void SetAudioVolume(int percent);

// How the device was fed: its callbacks, those that came so late after the one before that
// the device had run dry (a gap of more than two buffers), and its buffer: the size now,
// whether that size has been chosen from the first seconds' callbacks, and how many times
// the device was reopened with another size.
struct AudioHealth {
    uint64_t callbacks;
    uint64_t late_callbacks;
    int buffer_frames;
    bool buffer_chosen;
    uint32_t resizes;
};
AudioHealth ReadAudioHealth();

// Benchmarks: `tap` sees every buffer handed to the device, on the audio thread, with the
// steady clock's nanoseconds at the hand-over. Null: none.
using AudioTap = void (*)(const int16_t* stereo, int frames, int64_t steady_ns);
void SetAudioTap(AudioTap tap);
