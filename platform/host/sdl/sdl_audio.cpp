#include "platform/host/sdl/sdl_audio.h"

#include <SDL.h>

#include "platform/pc/host_api/audio_sync.h"
#include "platform/pc/host_api/host_io.h"

namespace {

// 512 frames are 11.6 ms at 44.1 kHz. The mixer renders kAudioLatencyMs behind machine time
// and the device plays a buffer about one buffer after the callback filled it, so a device
// event is heard some 42 ms after it happened.
constexpr int kBufferFrames = 512;
constexpr int kBytesPerFrame = 2 * sizeof(int16_t);

SDL_AudioDeviceID g_device = 0;

void FillAudio(void*, Uint8* stream, int length) {
    RenderAudio(reinterpret_cast<int16_t*>(stream), length / kBytesPerFrame);
}

bool OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted = {};
    wanted.freq = kAudioRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = kBufferFrames;
    wanted.callback = FillAudio;
    SDL_AudioSpec obtained;
    g_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (g_device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

}  // namespace

bool OpenAudio() {
    SetAudioFollowsClock(true);
    if (!OpenDevice()) return false;
    SDL_PauseAudioDevice(g_device, 0);
    return true;
}

void CloseAudio() {
    if (g_device == 0) return;
    SDL_CloseAudioDevice(g_device);
    g_device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
