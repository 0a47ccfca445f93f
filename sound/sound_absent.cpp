// Sound without a card or an FM driver yet: the effects are off and the music is silent.
// Replaced module by module as the sound card, FM and sequencer code is written.
#include "sound/fm_driver.h"
#include "sound/music.h"
#include "sound/sample_playback.h"
#include "sound/sound_config.h"

SoundSettings SoundConfig = {0x220, 7, 1, 3};
uint8_t SoundCardPresent = 0;
uint8_t SoundEffectsOn = 1;
uint16_t MusicOn = 1;

bool ReadBlasterSettings() {
    return false;
}
bool ResetDsp() {
    return false;
}
bool AllocateTransferBuffer() {
    return false;
}
void FreeTransferBuffer() {}
void ApplyWindowsCheck() {}
uint8_t* TransferArea() {
    return nullptr;
}

void InstallSoundIrq(InterruptHandler) {}
void RemoveSoundIrq() {}
void PlaySample(const uint8_t*) {}
bool IsSampleFinished() {
    return true;
}
void PlaySampleAndWait(const uint8_t*) {}

bool FmInit(uint16_t) {
    return false;
}
void MusicInstallTimer() {}
void MusicSetLoop(uint8_t) {}
bool MusicStart(const uint8_t*) {
    return false;
}
void MusicRemoveTimer() {}
void SetMusicEnabled(uint16_t on) {
    MusicOn = on;
}
