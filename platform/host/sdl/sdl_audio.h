// The machine's sound through an SDL audio device: 16-bit stereo at kAudioRate, pulled by
// SDL's audio thread in small buffers so that what the program plays is heard at once.
#pragma once

// Opens the default output device and starts it. False when the host has no sound; the
// program then runs silently.
bool OpenAudio();
void CloseAudio();
