// The machine's sound through an SDL audio device: 16-bit stereo at kAudioRate, pulled by
// SDL's audio thread in small buffers so that what the program plays is heard at once.
#pragma once

#include <cstdint>

// The mixer's lead behind machine time: the CPU thread's longest sleep between wake moments
// (1/kCpuWakeRateWithSound s) and one device buffer, with room to spare. A device event is heard
// about kSoundLeadMs plus one buffer after it happened.
constexpr uint32_t kSoundLeadMs = 18;
// The FM chip's writes play this much later again (SetAudioFollowsClock): the music's timer
// interrupts are run in batches at the CPU thread's wake moments, and this covers a CPU thread
// that wakes that much late on a busy machine, so the music's writes stay on their samples.
constexpr uint32_t kMusicDelayMs = 22;
constexpr int kSoundBufferFrames = 256;

// Opens the default output device and starts it. False when the host has no sound; the
// program then runs silently.
bool OpenAudio();
void CloseAudio();

// Muted, the device plays silence while the machine's sound is still rendered, so that the
// music goes on in its place; unmuting puts the render position back behind machine time
// (which may have run faster or stood still meanwhile). Both fade over a few milliseconds.
void SetAudioMuted(bool muted);

// How the device was fed: its callbacks, and those that came so late after the one before
// that the device had run dry (a gap of more than two buffers).
struct AudioHealth {
    uint64_t callbacks;
    uint64_t late_callbacks;
};
AudioHealth ReadAudioHealth();

// Benchmarks: `tap` sees every buffer handed to the device, on the audio thread, with the
// steady clock's nanoseconds at the hand-over. Null: none.
using AudioTap = void (*)(const int16_t* stereo, int frames, int64_t steady_ns);
void SetAudioTap(AudioTap tap);
